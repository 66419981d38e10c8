// Types whose classes the entity module builds are never carried as groups: every DXF drawing of the
// shared corpus is read with both modules loaded, as the program reads it, and each carried object's
// DXF type is checked against the table of built types. The carried types left are printed.
#include "KaDxfTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDxfRawEntity.h"
#include "KaDbDxfRawObject.h"
#include "KaDbEntitiesModule.h"
#include "KaHandleTree.h"
#include "KaDbStub.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
struct BuiltType
{
  const char* name;
  bool fromR12; // also from files of R12 and before
};

// One row per DXF type a class of the modules reads; add yours when its class lands.
const BuiltType kBuiltTypes[] = {
    {"LINE", true},  {"POINT", true}, {"CIRCLE", true}, {"ARC", true},     {"SOLID", true}, {"TRACE", true},
    {"3DFACE", true}, {"RAY", false}, {"XLINE", false}, {"ELLIPSE", false}, {"TEXT", true},  {"SHAPE", true},
    // blocks
    {"BLOCK", true}, {"ENDBLK", true}, {"SEQEND", true}, {"INSERT", true},
    // polylines
    {"LWPOLYLINE", false}, {"POLYLINE", true}, {"VERTEX", true},
    // text
    {"MTEXT", false}, {"MLINESTYLE", false}, {"GROUP", false}, {"TOLERANCE", false}, {"LEADER", false}, {"MLINE", false},
    // splines and hatches
    {"SPLINE", false}, {"HATCH", false},
    // viewports
    {"VIEWPORT", true},
    // dimension styles
    {"DIMSTYLE", true},
    // layouts
    {"LAYOUT", false}, {"PLOTSETTINGS", false},
    // dimensions
    {"DIMENSION", true},
    // attributes
    {"ATTRIB", true}, {"ATTDEF", true},
    // multileaders, tables and fields
    {"MLEADERSTYLE", false}, {"FIELDLIST", false}, {"TABLESTYLE", false},
    {"CELLSTYLEMAP", false}, {"FIELD", false}, {"TABLEGEOMETRY", false}, {"TABLECONTENT", false},
    // annotative context data
    {"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", false}, {"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS", false},
    // context data of annotative text, attributes and MTEXT
    {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", false}, {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", false},
    // raster images and wipeouts
    {"IMAGE", false}, {"IMAGEDEF", false}, {"IMAGEDEF_REACTOR", false}, {"RASTERVARIABLES", false},
    {"WIPEOUT", false}, {"WIPEOUTVARIABLES", false},
    // underlays
    {"PDFUNDERLAY", false}, {"DWFUNDERLAY", false}, {"DGNUNDERLAY", false},
    {"PDFDEFINITION", false}, {"DWFDEFINITION", false}, {"DGNDEFINITION", false},
    // arc-length and large radial dimensions
    {"ARC_DIMENSION", false}, {"LARGE_RADIAL_DIMENSION", false},
    // 3D data and lighting
    {"REGION", false}, {"3DSOLID", false}, {"BODY", false}, {"SUN", false}, {"LIGHT", false}, {"MESH", false}, {"HELIX", false},
    // proxies of files
    {"ACAD_PROXY_OBJECT", false}, {"ACAD_PROXY_ENTITY", false},
    // dimension associations
    {"DIMASSOC", false},
    // view styles of model documentation
    {"ACDBDETAILVIEWSTYLE", false}, {"ACDBSECTIONVIEWSTYLE", false},
    // clipped inserts, indexes and filters of blocks
    {"SPATIAL_FILTER", false}, {"SPATIAL_INDEX", false}, {"LAYER_INDEX", false}, {"IDBUFFER", false},
    {"LAYER_FILTER", false},
    // render settings
    {"MENTALRAYRENDERSETTINGS", false}, {"RAPIDRTRENDERSETTINGS", false},
    // render environment, output settings and history entries
    {"RENDERENVIRONMENT", false}, {"RENDERGLOBAL", false}, {"RENDERENTRY", false},
    // surfaces of the modeler
    {"SURFACE", false}, {"PLANESURFACE", false}, {"EXTRUDEDSURFACE", false}, {"REVOLVEDSURFACE", false},
    {"SWEPTSURFACE", false}, {"LOFTEDSURFACE", false}, {"NURBSURFACE", false},
    // section planes
    {"SECTIONOBJECT", false}, {"SECTIONMANAGER", false}, {"SECTIONSETTINGS", false},
    // multileader entities and their annotative context data
    {"MULTILEADER", false}, {"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", false},
    // OLE frames
    {"OLEFRAME", false}, {"OLE2FRAME", false},
    // table entities and tables of data
    {"ACAD_TABLE", false}, {"ACDBDATATABLE", false},
    // context data of annotative dimensions, leaders, tolerances, hatches and multiline attributes
    {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", false}, {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", false},
    {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", false}, {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", false},
    {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", false}, {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", false},
    {"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", false}, {"ACDB_FCFOBJECTCONTEXTDATA_CLASS", false},
    {"ACDB_HATCHSCALECONTEXTDATA_CLASS", false}, {"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", false},
    // association framework and solid history (the networks, actions, bodies and parameters of the corpus's
    // 2000 drawing are of another version of their classes: carried)
    {"ACDBASSOCDEPENDENCY", false}, {"ACAD_EVALUATION_GRAPH", false}, {"ACSH_HISTORY_CLASS", false},
    {"ACSH_BOX_CLASS", false}, {"ACSH_SWEEP_CLASS", false}, {"ACDBASSOCPERSSUBENTMANAGER", false},
};

const BuiltType* builtType(std::string_view name)
{
  for (const BuiltType& t : kBuiltTypes)
    if (name == t.name)
      return &t;
  return nullptr;
}

} // namespace

class DxfBuiltTypes : public KaDxfTestCore
{
protected:
  void SetUp() override
  {
    KaDxfTestCore::SetUp();
    ASSERT_NE(KaDbEntitiesModule::load(), nullptr);
  }
  void TearDown() override
  {
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    KaDxfTestCore::TearDown();
  }
};

TEST_F(DxfBuiltTypes, NoBuiltTypeIsCarriedInAnyCorpusDrawing)
{
  const fs::path dir = fs::path(KA_CORPUS) / "dxf";
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file())
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, int> carried;
  for (const fs::path& file : files)
  {
    KaDbDatabasePtr pDb;
    try
    {
      pDb = readBytes(kaReadFile(file));
    }
    catch (const KaError&)
    {
      continue; // refused files are the reader's tests' business
    }
    const bool older = pDb->originalFileVersion() <= KaDb::kDHL_R12;
    for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb.get()).handleTree()); !it.done(); it.step())
    {
      KaRxObject* pObject = it.getCurrentObjectId()->getObject().get();
      std::string name;
      if (auto* pEntity = dynamic_cast<KaDbDxfRawEntity*>(pObject))
        name = std::string(pEntity->dxfName());
      else if (auto* pRaw = dynamic_cast<KaDbDxfRawObject*>(pObject))
        name = std::string(pRaw->dxfName());
      else
        continue;
      ++carried[name];
      const BuiltType* pBuilt = builtType(name);
      if (pBuilt && (!older || pBuilt->fromR12))
        ADD_FAILURE() << file.filename().string() << ": " << name << " handle " << std::hex
                      << KaUInt64(it.getCurrentObjectId()->getHandle()) << " is carried";
    }
  }
  std::string list;
  for (const auto& [name, n] : carried)
    list += name + ":" + std::to_string(n) + " ";
  std::printf("carried over the corpus: %s\n", list.c_str());
}
