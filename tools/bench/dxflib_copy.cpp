// Outside reference for the benchmarks: reads a DXF with dxflib (Debian's libdxflib-dev), keeps its
// layers and plain entities, and writes them to a new DXF. What a light C++ reader-writer costs for a
// small drawing, start and end of the program included.
//
// usage: dxflib_copy IN.dxf OUT.dxf
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

// The head and the vertices reach the reader in separate calls; holding them together keeps a
// polyline one item, in its place among the other entities.
struct PolylineWithVertices {
  DL_PolylineData head;
  std::vector<DL_VertexData> vertices;
};

using Entity = std::variant<DL_PointData, DL_LineData, DL_ArcData, DL_CircleData, DL_TextData, PolylineWithVertices>;

// The attributes are stored with each entity because the adapter holds only the current ones,
// which the next entity replaces.
struct Item {
  DL_Attributes attributes;
  Entity entity;
};

// Receives the callbacks that dxflib makes while it reads, and keeps the layers and entities in
// file order. Kinds without an override here fall to the empty methods of the base class.
class Collector : public DL_CreationAdapter {
public:
  std::vector<DL_LayerData> layers;
  std::vector<Item> items;

  void addLayer(const DL_LayerData& data) override { layers.push_back(data); }
  void addPoint(const DL_PointData& data) override { add(data); }
  void addLine(const DL_LineData& data) override { add(data); }
  void addArc(const DL_ArcData& data) override { add(data); }
  void addCircle(const DL_CircleData& data) override { add(data); }
  void addText(const DL_TextData& data) override { add(data); }
  void addPolyline(const DL_PolylineData& data) override { add(PolylineWithVertices{data, {}}); }
  void addVertex(const DL_VertexData& data) override {
    // A vertex belongs to the newest item. If that is no polyline, or nothing has been kept yet,
    // the vertex is dropped.
    if (!items.empty())
      if (auto* polyline = std::get_if<PolylineWithVertices>(&items.back().entity))
        polyline->vertices.push_back(data);
  }

private:
  // The type passed in selects the variant's alternative. Data from dxflib comes as a const
  // reference and is copied; the temporary polyline is moved.
  template <class T> void add(T&& data) { items.push_back(Item{getAttributes(), Entity(std::forward<T>(data))}); }
};

// Writes the sections in the order a DXF file needs: header, tables, blocks, entities, objects.
// Each section and table must be closed before the next one opens.
void writeDrawing(DL_Dxf& dxf, DL_WriterA& dw, const Collector& drawing) {
  dxf.writeHeader(dw);
  dw.sectionEnd();
  dw.sectionTables();
  dxf.writeVPort(dw);
  dw.tableLinetypes(3);
  dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
  dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
  dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
  dw.tableEnd();
  dw.tableLayers(static_cast<int>(drawing.layers.size()) + 1);
  // Layer 0 is written even when the input has none, so the loop skips the input's own to avoid a
  // duplicate.
  dxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", 7, 0x00ff0000, 15, "CONTINUOUS"));
  for (const DL_LayerData& layer : drawing.layers)
    if (layer.name != "0")
      dxf.writeLayer(dw, layer, DL_Attributes("", 7, 0x00ff0000, 15, "CONTINUOUS"));
  dw.tableEnd();
  dw.tableStyle(1);
  DL_StyleData style("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", "");
  style.bold = false;
  style.italic = false;
  dxf.writeStyle(dw, style);
  dw.tableEnd();
  dxf.writeView(dw);
  dxf.writeUcs(dw);
  dw.tableAppid(1);
  dxf.writeAppid(dw, "ACAD");
  dw.tableEnd();
  dxf.writeDimStyle(dw, 1, 1, 1, 1, 1);
  // Leaves its table open, hence the tableEnd that follows.
  dxf.writeBlockRecord(dw);
  dw.tableEnd();
  dw.sectionEnd();
  dw.sectionBlocks();
  dxf.writeBlock(dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Model_Space");
  dxf.writeBlock(dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Paper_Space");
  dw.sectionEnd();
  dw.sectionEntities();
  for (const Item& item : drawing.items) {
    const DL_Attributes& a = item.attributes;
    // The lambda is compiled once for each alternative, so the choice must be if constexpr: a
    // plain if would also have to compile writeLine for a circle.
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, DL_PointData>) dxf.writePoint(dw, e, a);
          else if constexpr (std::is_same_v<T, DL_LineData>) dxf.writeLine(dw, e, a);
          else if constexpr (std::is_same_v<T, DL_ArcData>) dxf.writeArc(dw, e, a);
          else if constexpr (std::is_same_v<T, DL_CircleData>) dxf.writeCircle(dw, e, a);
          else if constexpr (std::is_same_v<T, DL_TextData>) dxf.writeText(dw, e, a);
          else {
            // The last branch is the polyline: head, vertices, then the end mark that closes the
            // sequence.
            dxf.writePolyline(dw, e.head, a);
            for (const DL_VertexData& v : e.vertices)
              dxf.writeVertex(dw, v);
            dxf.writePolylineEnd(dw);
          }
        },
        item.entity);
  }
  dw.sectionEnd();
  dxf.writeObjects(dw);
  dxf.writeObjectsEnd(dw);
  dw.dxfEOF();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.dxf OUT.dxf\n", argv[0]);
    return 2;
  }
  Collector drawing;
  DL_Dxf dxf;
  // Fills the collector through its callbacks before it returns. The output is opened only
  // afterwards, so an unreadable input leaves an existing output file alone.
  if (!dxf.in(argv[1], &drawing)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  // The caller owns the returned writer, and it is null when the file cannot be opened.
  std::unique_ptr<DL_WriterA> dw(dxf.out(argv[2], DL_Codes::AC1015));
  if (!dw) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  writeDrawing(dxf, *dw, drawing);
  dw->close();
  std::printf("%zu entities, %zu layers\n", drawing.items.size(), drawing.layers.size());
  return 0;
}
