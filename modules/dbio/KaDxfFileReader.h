#ifndef KA_DXF_FILE_READER_H
#define KA_DXF_FILE_READER_H

#include "KaClassSlotCache.h"
#include "KaDb.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDxfLoader.h"
#include "KaDbDxfRawObject.h"
#include "KaDbObjectId.h"
#include "KaDxfBlockLists.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupList.h"
#include "KaDxfGroupReader.h"
#include "KaSmartPtr.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbFilerController;
class KaDbObject;
class KaDbStub;
class KaDbSymbolTable;
class KaDbSymbolTableRecord;
class KaDxfDrawingData;
class KaDxfInFiler;
class KaRxClass;
class KaStreamBuf;

// Reads a DXF file, ASCII or binary, into a database: the header through the database's header
// variables, the class list into the drawing's class list, and every object either through its own
// class (when this system has built it) or carried with its groups as a raw object.
class KaDxfFileReader
{
public:
  // The controller (when given) takes the class records and the references objects make.
  KaDxfFileReader(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDbAuditInfo* pAuditInfo,
                  KaDbFilerController* pController = nullptr);
  ~KaDxfFileReader();

  void read();
  // Only the HEADER section is read (the rest of the file is not looked at).
  void setHeaderOnly(bool on) { m_headerOnly = on; }
  // The version and the last update ($TDUPDATE, a Julian date; negative when the header has none)
  // from the header of a DXF stream, read from its current position, which is restored.
  static KaDb::DwgVersion peekHeader(KaStreamBuf* pStream, double* pLastUpdate = nullptr);

  KaDb::DwgVersion fileVersion() const { return m_version; }
  bool isBinary() const { return m_binary; }
  // Objects read per section (tables, blocks, entities, objects), and how many went through their class.
  const std::size_t* sectionCounts() const { return m_counts; }
  std::size_t builtCount() const { return m_built; }

private:
  using Notes = std::vector<KaDxfGroupReader::Note>;
  // Where an object begins in the file, made into text ("line 12") only for a message.
  class Where
  {
  public:
    explicit Where(const KaDxfGroupReader& reader) : m_pReader(&reader), m_at(reader.groupStart()) {}
    KaString text() const { return m_pReader->whereOf(m_at); }

  private:
    const KaDxfGroupReader* m_pReader;
    KaUInt64 m_at;
  };
  struct Pending
  {
    KaSmartPtr<KaDbObject> pObject;
    KaUInt64 ownerHandle;
    KaUInt32 ordinal;
    bool built;
    std::string dxfName;
    KaString newHandleWhy;         // why the object takes a new handle (empty: the file gives it none, as R12 may)
    std::vector<KaString> changes; // what was changed in reading it, warned of once its handle is known
  };

  void readHeader();
  // Room in the load's lists for the objects the header and the file's length foretell.
  void reserveForObjects();
  void readClasses();
  void readObjects(KaDbDxfRawObject::Section section);
  void readOtherSection(const std::string& name);
  // The preview of a THUMBNAILIMAGE section goes to the database, not with the carried sections.
  void keepThumbnail(const KaDxfGroupList& groups);
  // Whether the header item is kept in the file's header form (false: it is left out).
  bool applyHeaderItem(const std::string& name, KaDxfGroupList& groups, const Notes& notes,
                       const KaString& where);
  // The group 0 of a section's object has been read: true when it closes the section.
  bool sectionEnds(std::string_view section, std::string_view what);
  // Table heads and ends in the TABLES section: each record within its table, repaired where it can be.
  bool tableStructure(const std::string& what, const Where& where);
  void addTableHead(const std::string& recordName, const Where& where);
  void makeObject(KaDbDxfRawObject::Section section, const Notes& notes, const Where& where);
  KaRxClass* builtClassOf(std::string_view dxfName);
  // The classes of this system that read DXF, by DXF name, once a read.
  [[gnu::noinline]] void indexClasses();
  // Objects of the DXF name are carried from now on.
  void forgetClass(std::string_view dxfName);
  // Of the classes sharing a DXF name (the kinds of POLYLINE and VERTEX), the one the object's last
  // subclass marker names; pClass when none does.
  KaRxClass* kindOf(KaRxClass* pClass, const KaDxfGroupList& groups) const;
  // The classes sharing the class's DXF name, or null.
  const std::vector<KaRxClass*>* kindsNamedAs(const KaRxClass* pClass) const;
  [[gnu::noinline]] KaRxClass* kindAmong(KaRxClass* pClass, const std::vector<KaRxClass*>& kinds,
                                         const KaDxfGroupList& groups) const;
  // A table head and the records of a table whose classes are built: read through those classes.
  struct TableKind
  {
    KaRxClass* pTable = nullptr;
    KaRxClass* pRecord = nullptr;
    int slot = -1; // the database's place for the table
  };
  const TableKind* builtTableOf(const std::string& recordName);
  bool makeTable(const KaDxfGroupList& groups, const std::string& recordName, bool r12Form, KaUInt64 handle,
                 bool handleGroup, KaUInt64 owner, KaUInt32 ordinal, std::vector<KaString> changes,
                 KaString newHandleWhy, const Where& where);
  void makeRecord(const KaDxfGroupList& groups, std::string_view dxfName, bool r12Form, KaUInt64 handle,
                  KaUInt64 owner, KaUInt32 ordinal, std::vector<KaString> changes, KaString newHandleWhy,
                  const Where& where);
  // After the handles are given: the records join their tables, the tables their places.
  void finishTables();
  // Once the tables are read: the records of the file's layer and text style tables join them, so that the
  // objects read after find their layers and styles while read (the tables themselves take their places
  // at the end, as the others).
  void shareTablesRead();
  void shareTableRead(KaDbDatabaseFiling::TableSlot slot, KaDbDxfLoader::TableRead kind);
  void place(KaDbObject* pObject, std::string_view dxfName, KaUInt64 handle, KaUInt64 ownerHandle,
             KaUInt32 ordinal, bool built, std::vector<KaString>&& changes, KaString&& newHandleWhy,
             const Where& where);
  // The filer objects read through their classes read from, its state that of a new one (the list apart).
  KaDxfInFiler& objectFiler(KaDb::DwgVersion version);
  KaDbHandle freeHandle();
  void finish();
  // Sequences (an insert's attributes, a polyline's vertices, up to their SEQEND) and the entities of each
  // BLOCK up to its ENDBLK, noted in file order for the objects the file gives no owner.
  void noteStructure(KaDbObject* pObject, std::string_view dxfName);
  void ownSequences();
  // Files without block records (R12 and before): the block table, model and paper space made here.
  void makeBlockTable();
  // Each BLOCK whose owner is no block record gets one, named as the BLOCK names it, with its entities.
  void ownBlocks();
  // Objects of the later form in a file labelled R12: their owners from their dictionaries, the layouts'
  // blocks from the block records that name them.
  void linkLaterObjects();
  void replaceR12BlockRecords();
  // Records that depend on an external reference find its block by their names once the blocks are in:
  // the linetypes first, which lend theirs to the shape files they draw with.
  void adjustXrefDependence();
  // Every insert names a block the drawing holds: the one its block became where this reader renamed it,
  // else one made empty under its name once the file is read (named in the log).
  void resolveInsertBlocks();
  KaDbObjectId layoutNaming(const std::string& blockName) const;
  // Tells the controller of the references among a carried object's groups that mark their objects.
  void addReferences(const KaDxfGroupList& groups);
  void warn(const KaString& text);
  static KaString objectName(std::string_view dxfName, KaUInt64 handle);

  KaDbDatabase* m_pDb;
  KaStreamBuf* m_pStream;
  KaUInt64 m_streamLength = 0; // taken before the read: the stream is the reading thread's while it reads ahead
  KaDbAuditInfo* m_pAuditInfo;
  KaDbFilerController* m_pController;
  std::unique_ptr<KaDxfGroupReader> m_pReader;
  std::unique_ptr<KaDxfInFiler> m_pObjectFiler;
  KaDxfDrawingData* m_pData = nullptr;
  KaDxfCodePage m_codePage;
  KaDxfGroupList::Builder m_builder;
  KaDb::DwgVersion m_version = KaDb::kDHL_Unknown;
  bool m_binary = false;
  bool m_headerOnly = false;
  KaUInt32 m_ordinal = 0;
  std::vector<KaSmartPtr<KaDbObject>> m_laterObjects;
  std::vector<std::pair<KaSmartPtr<KaDbObject>, std::string>> m_r12BlockRecords; // carried; the table's name empty
  std::vector<std::pair<std::string, KaUInt64>> m_r12BlockLayouts; // a block record's name, the layout it names
  std::unordered_map<std::string, KaDbObjectId> m_recordOfBlock;    // by the BLOCK's name, for those layouts
  std::unordered_map<std::wstring, KaDbObjectId> m_renamedBlocks;  // by the BLOCK's name in upper case
  // The header variables read, over every part of the file that gives some.
  std::unordered_set<std::string> m_headerNames;
  std::size_t m_counts[4] = {0, 0, 0, 0};
  std::size_t m_built = 0;

  // Classes by DXF name; the names live in m_classNames so that a lookup costs no allocation.
  std::unordered_map<std::string_view, KaRxClass*> m_classByDxfName;
  std::deque<std::string> m_classNames;
  bool m_classesIndexed = false;
  struct ClassHit
  {
    std::string name;
    std::uint64_t head = 0; // the name's first eight bytes, zeros after a shorter one
    KaRxClass* pClass = nullptr;
  };
  std::array<ClassHit, 64> m_classHits; // of builtClassOf, by a hash of the name
  // builtClassOf's search of a name its slot does not hold; the class found goes to the slot.
  [[gnu::noinline]] KaRxClass* classNamed(std::string_view dxfName, std::uint64_t head, ClassHit& hit);
  // DXF names the file's CLASSES section gives, with their class names: a built class may go by another name
  // there (DATATABLE, ACDBDATATABLE).
  std::vector<std::pair<std::string, std::string>> m_fileClassNames;
  // DXF names of more than one class, with those classes by class name.
  std::unordered_map<std::string, std::vector<KaRxClass*>> m_kindsByDxfName;
  // The entry of m_kindsByDxfName each class read with found (null for none): its name converted once.
  mutable KaClassSlotCache<const std::vector<KaRxClass*>*> m_kindsOfClass;
  int m_polylineFlags = 0; // group 70 of the POLYLINE the vertices being read follow
  std::vector<Pending> m_pending;                          // objects that need a new handle
  std::vector<std::pair<KaDbStub*, KaUInt64>> m_owners;    // stub and its owner's handle
  std::vector<KaDxfBlockLists::Placed> m_placed;           // every object placed, for the block lists
  KaUInt64 m_nextFree = 1;                                 // where the search for an unused handle goes on
  KaUInt64 m_lastOwnerHandle = 0;                          // the owner found last, and its stub
  KaDbStub* m_pLastOwner = nullptr;
  std::string m_lastOwnerText;                             // the owner's text the object before gave, and its value
  KaUInt64 m_lastOwnerValue = 0;

  // The TABLES section: the table open (its name in upper case), and the tables seen.
  std::string m_table;
  std::unordered_set<std::string> m_tablesSeen;
  std::unordered_map<std::string, TableKind> m_tableKinds; // by record name; a kind not built has no classes
  KaSmartPtr<KaDbSymbolTable> m_pTable;                     // the built table the records read go to
  struct BuiltTable
  {
    KaSmartPtr<KaDbSymbolTable> pTable;
    int slot;
  };
  std::vector<BuiltTable> m_builtTables;
  struct TableRecord
  {
    KaSmartPtr<KaDbSymbolTable> pTable;
    KaSmartPtr<KaDbSymbolTableRecord> pRecord;
    std::string dxfName;
    KaUInt64 ownerHandle;
  };
  std::vector<TableRecord> m_tableRecords;
  bool m_tablesShared = false;
  KaDxfBlockLists m_blockLists;

  KaDbDxfRawObject::Section m_section = KaDbDxfRawObject::kTables;
  bool m_sequenceHead = false; // the object being placed opens a sequence
  struct Group
  {
    KaSmartPtr<KaDbObject> pHead;
    std::vector<KaSmartPtr<KaDbObject>> members;
    std::string name; // a BLOCK's name as the file gives it
  };
  std::vector<Group> m_sequences;
  bool m_sequenceOpen = false;
  std::vector<Group> m_blockGroups;
  bool m_blockOpen = false;
};

#endif
