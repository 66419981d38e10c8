#ifndef KA_DXF_FILE_WRITER_H
#define KA_DXF_FILE_WRITER_H

#include "KaDb.h"
#include "KaClassSlotCache.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupList.h"
#include "KaSmartPtr.h"

#include <unordered_map>
#include <unordered_set>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class KaDbObject;
class KaDbObjectId;
class KaDbDxfFiler;
class KaDbDatabase;
class KaDbFilerController;
class KaDbDxfRawObject;
class KaDbStub;
class KaRxClass;
class KaDxfDrawingData;
class KaDxfGroupWriter;
class KaDxfOutFiler;
class KaStreamBuf;

// Writes a database as a DXF file of a version, ASCII or binary: header from the database's header
// variables (and the items carried from the file), the class list, the objects through their own
// filing, and the carried objects and sections as they were read. What the version cannot hold is
// left out with a warning to the host.
class KaDxfFileWriter
{
public:
  KaDxfFileWriter(KaDbDatabase* pDb, KaStreamBuf* pStream, bool binary, KaDb::DwgVersion version, int precision,
                  KaDbFilerController* pController = nullptr);
  ~KaDxfFileWriter();

  void write();
  // Whether the preview image carried from the file is written (true unless told otherwise).
  void setSaveThumbnail(bool on) { m_saveThumbnail = on; }
  // Every variable the database keeps, also those the drawing's own file did not bring: a file of fixed
  // layout (DWG before R13) has a place for each, which the database's value must fill.
  void setCompleteHeader(bool on) { m_completeHeader = on; }
  // The groups go on into a DWG file of the version: the warnings name that file, not DXF.
  void setNamedAsDwg(bool on) { m_namedAsDwg = on; }
  // How many objects were left out, by DXF name.
  const std::map<std::string, std::size_t>& leftOut() const { return m_leftOut; }

  // Whether a version is one DXF files are written in.
  static bool isWritableVersion(KaDb::DwgVersion version);

private:
  // 16 bytes, one for each object of a drawing: the handle is the stub's, not kept twice, and a carried
  // object is named by its place in m_carried (most objects of a large drawing are built ones).
  struct Entry
  {
    KaDbStub* pStub;
    KaUInt32 ordinal; // in the file, for the order; orderByBlocks keeps the entry's new place in it
    KaUInt32 section : 2;
    KaUInt32 given : 1;    // placed by orderByBlocks
    KaUInt32 carried : 29; // 1 + the place in m_carried, 0 for a built object
    KaUInt64 handle() const;
  };
  static_assert(sizeof(Entry) <= 16);
  // A carried object is only looked at: its groups never change, so it is not opened.
  KaDbDxfRawObject* rawOf(const Entry& e) const { return e.carried ? m_carried[e.carried - 1] : nullptr; }
  // A block of a drawing of R12 or before written in a newer version: its name there, its record,
  // and the handles of the BLOCK and ENDBLK made for it when the file had none.
  struct BlockPlan
  {
    std::string name;
    KaUInt64 record = 0;
    KaUInt64 begin = 0;
    KaUInt64 end = 0;
  };

  // The objects to write, in section and file order.
  void collectObjects();
  // The BLOCKS and ENTITIES sections as the block records list their entities (KaDxfFileWriterBlocks.cpp).
  void orderByBlocks();
  // Whether the id is the drawing's model-space or paper-space block.
  // R12: a marker of a layout block past the first paper space, written as an ordinary block's.
  void writeRootDictionary();
  // The drawing's preview bitmap, where the version and the save ask for it.
  void writeThumbnail();
  bool writeRenamedLayoutBlock(KaDbObject* pMarker, const Entry& e);
  bool isLayoutSpace(const KaDbObjectId& id) const;
  // "$MODEL_SPACE" or "$PAPER_SPACE" for the two space blocks, else empty.
  std::string_view spaceBlockNameR12(const KaDbObjectId& id) const;
  void planUpgrade();
  void writeUpgradedStart(KaUInt8 section);
  void writeUpgradedEnd(KaUInt8 section);
  void writeUpgraded(KaDbDxfRawObject* pRaw, const Entry& e, bool& tableOpen);
  // An object of R13 or later in an R12 file: its R12 form, or left out.
  void writeDowngraded(KaDbDxfRawObject* pRaw, const Entry& e, bool& tableOpen);
  // The groups of an R12-form object with its points in order (see KaDxfR12Form::orderPoints): its
  // own, or the reordered ones kept in scratch.
  KaDxfGroupList orderedR12Groups(KaDbDxfRawObject* pRaw, const Entry& e, KaDxfGroupList::Builder& scratch);
  // A carried object of a type newer than the version, as a proxy holding its groups.
  void writeProxy(KaDbDxfRawObject* pRaw, const Entry& e);
  void writeProxy(std::string_view dxfName, const KaDxfGroupList& groups, const Entry& e);
  // Names the MTEXT columns kept in the form of another version.
  void checkColumns(KaDbDxfRawObject* pRaw, KaUInt64 handle);
  // A BLOCK's groups under another name, no longer anonymous.
  static void renameBlock(const KaDxfGroupList& groups, std::string_view name, KaDxfGroupList::Builder& out);
  // A block name of the drawing's, made unique against the names of its blocks.
  std::string uniqueBlockName(std::string name);
  void emitBuilder(const KaDxfGroupList::Builder& b);
  void writeHeader();
  void emitHeaderValue(std::string_view name, const KaDxfGroupList& groups);
  void writeClasses();
  void writeObjects();
  // A table of the core with its records; what the version or $VISRETAIN leaves out is named.
  void writeTable(KaDbObject* pObject, KaDbDxfFiler* pFiler);
  void beginSection(const char* name);
  void endSection();
  // The groups of a list; the object's own handle (code handleCode, if any) is written from the database.
  void emit(const KaDxfGroupList& groups, int handleCode = -1000, KaUInt64 handle = 0);
  void emitGroup(const KaDxfGroupList::Group& g);
  // Records of an entity section of a file with handles: the first gets own after its name, each
  // record after it that brings none the next made-up handle.
  void emitWithHandles(const KaDxfGroupList& groups, KaUInt64 own);
  // How many records without an object of their own the entity sections of R11 or R12 will get (the
  // VERTEX and SEQEND of an ellipse's polyline, ...): each takes a handle above the drawing's.
  KaUInt64 countMadeUpRecords();
  void emitFrom(KaDxfGroupList::Cursor& c, int handleCode = -1000, KaUInt64 handle = 0);
  void warn(const KaString& text);
  // "<TYPE> handle <HEX>: <what>" to the host.
  void warnObject(std::string_view type, KaUInt64 handle, std::string_view what);
  // An object the version cannot hold, named and counted.
  void leaveOut(std::string_view type, KaUInt64 handle);
  // The groups of an object that its written form cannot hold.
  void warnDropped(std::string_view type, KaUInt64 handle, const std::vector<int>& codes);

  KaDbDatabase* m_pDb;
  KaStreamBuf* m_pStream;
  bool m_binary;
  KaDb::DwgVersion m_version;
  int m_precision;
  bool m_saveThumbnail = true;
  bool m_completeHeader = false;
  KaDbFilerController* m_pController;
  std::unique_ptr<KaDxfGroupWriter> m_pWriter;
  KaDxfCodePage m_codePage;
  KaDxfDrawingData* m_pData = nullptr;
  std::string m_text;
  std::string m_versionName; // as $ACADVER gives it: "AC1009", ...
  std::string m_target;      // the file form warnings name: "DXF AC1009", ...
  bool m_namedAsDwg = false;
  std::set<std::string> m_blockNames; // upper case, for renamed blocks
  std::map<std::string, int> m_addedClasses; // class numbers of the types written as proxies
  std::map<std::string, std::size_t> m_leftOut;
  // Objects another object of the save writes (the linked columns of an MTEXT), and what they own.
  std::set<const KaDbStub*> m_writtenElsewhere;
  // The first version that holds the objects of a class (R13 for the types R13 had).
  KaDb::DwgVersion firstVersionOfClass(const KaRxClass* pClass);
  KaDb::DwgVersion firstVersionLookedUp(const KaRxClass* pClass); // its answer for a class not in the slots
  std::unordered_map<const KaRxClass*, KaDb::DwgVersion> m_classFirst;
  KaClassSlotCache<KaDb::DwgVersion> m_classFirstSlots; // the drawing's classes alternate object by object
  // The first of those that owns the stub's object (directly or further up), else null.
  const KaDbStub* writtenElsewhereOwner(const KaDbStub* pStub) const;
  std::vector<Entry> m_entries;
  std::vector<KaDbDxfRawObject*> m_carried;
  // The groups of carried entities as their common part stands now, kept for the write.
  std::vector<KaSmartPtr<KaDbDxfRawObject>> m_carriedEntities;
  // Objects left out of this write: references to them go with them.
  std::unordered_set<const KaDbStub*> m_leftOutStubs;
  bool m_hasR12Form = false;
  bool m_hasBuilt = false;
  bool m_upgrade = false;
  bool m_realBlocks = false; // the drawing has its block table
  KaUInt64 m_handseed = 0;
  bool m_recordHandles = false; // R11 or R12 with handles: every record of the entity sections gets one
  KaUInt64 m_nextMadeUp = 0;    // the handle of the next record made up for an older form
  KaUInt64 m_madeUpEnd = 0;     // and the seed after them
  KaUInt64 m_blockRecordTable = 0;
  KaUInt64 m_rootDictionary = 0;
  KaUInt64 m_groupDictionary = 0;
  KaUInt64 m_currentOwner = 0;
  bool m_skipping = false; // inside a table or block that the written version does not hold
  BlockPlan m_modelSpace;
  BlockPlan m_paperSpace;
  std::vector<BlockPlan> m_blocks;
  std::map<KaUInt32, std::size_t> m_blockByOrdinal;
};

#endif
