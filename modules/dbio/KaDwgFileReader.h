#ifndef KA_DWG_FILE_READER_H
#define KA_DWG_FILE_READER_H

#include "KaDb.h"
#include "KaDwgFileHeader.h"
#include "KaDwgObjectMap.h"
#include "KaDwgPreview.h"
#include "KaBitBinaryData.h"
#include "KaClassSlotCache.h"
#include "KaDwgR18Container.h"
#include "KaDwgR21Container.h"
#include "KaDwgR21Stream.h"
#include "KaStaticRxObject.h"
#include "KaDxfCodePage.h"
#include "KaSmartPtr.h"
#include "KaString.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class KaDbAuditInfo;
class KaDbEntity;
class KaDbDatabase;
class KaDbFilerController;
class KaDwgFileFiler;
class KaDwgParallelLoader;
class KaDbObject;
class KaDbObjectImpl;
class KaObjectContainer;
class KaRxClass;
class KaStreamBuf;

// Reads a DWG file of R13, R14, 2000 or 2004 into a database: its header section through the program's
// drawing-header filer, its classes into the drawing's class list, and every object of its object
// map through its own class where that is built (and the object has no extended data), else
// carried with its data as a KaDbDwgRawObject. Damaged input fails naming the part it found
// damaged; with recover on (an audit), check sums that do not match are named and reading goes on,
// and objects that do not read are left out, each named.
class KaDwgFileReader
{
public:
  KaDwgFileReader(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDbAuditInfo* pAuditInfo, KaDbFilerController* pController);
  ~KaDwgFileReader();

  void read();
  // With it on, read stops after the header variables: no object of the file is made.
  void setHeaderOnly(bool on) { m_headerOnly = on; }
  // The version of a DWG stream from its first six bytes (position restored): R13, R14, 2000, or
  // kDHL_Unknown with the six bytes in pText for any other.
  static KaDb::DwgVersion peekVersion(KaStreamBuf* pStream, std::string* pText = nullptr);
  // Fails with result 3 for a DWG version this reader does not take yet.
  static void checkSupported(KaStreamBuf* pStream);
  // The version of a paged file (2004, 2010, 2013, 2018) by its first six bytes; unknown for others.
  static KaDb::DwgVersion pagedVersion(const char* pSix);

  std::size_t builtCount() const { return m_built; }
  std::size_t carriedCount() const { return m_carried; }
  std::size_t leftOutCount() const { return m_leftOut; }

private:
  friend class KaDwgParallelLoader;
  struct Span
  {
    const KaUInt8* p;
    std::size_t n;
  };
  // The data of a framed section (start mark, size, data, check sum, end mark) at its locator.
  Span framedSection(int number, const wchar_t* name);
  // A filer of this drawing's version, controller, database and code page, reading pData.
  template <class... Data>
  void openFiler(KaDwgFileFiler& filer, Data... data);
  void checkOtherParts();
  // From 2007 a framed section's data starts with its size in bits; its text, and the header's
  // references, follow in streams of their own. The filer reads the three.
  struct Split
  {
    KaBitBinaryData all, main, text;
    KaStaticRxObject<KaDwgR21Stream> strings;
    KaStaticRxObject<KaDwgStream> handles;
  };
  void openSplit(KaDwgFileFiler& filer, const Span& span, const wchar_t* name, Split& split, bool withHandles);
  // Whether the framed sections give a second size word after the first.
  bool hasHighSize() const;
  void readHeaderSection();
  void readClasses();
  void readObjects();
  void readObject(KaUInt64 mapHandle, KaInt64 offset);
  struct XDataBlock
  {
    KaUInt64 appHandle;
    std::string bytes;
  };
  struct TypeForm;
  // One object of the map between its decoding, which a worker thread may do, and its placing in the
  // drawing, which the reading thread does in map order.
  struct ObjectRead
  {
    ObjectRead() = default;
    ObjectRead(const ObjectRead&) = delete;
    ObjectRead& operator=(const ObjectRead&) = delete;
    ~ObjectRead();
    // Lets go of the worker's reference that stands for the stub's until the object is placed.
    void unpin();

    KaUInt64 mapHandle = 0;
    KaInt64 offset = 0;
    bool onWorker = false;        // the handle's marks and the object's binding wait for the placing
    bool deferred = false;        // its class is read on the reading thread only
    std::vector<KaString> notes;  // a worker's warnings, given out when placed
    std::exception_ptr error;     // a worker's failure, thrown when placed
    const KaUInt8* pBytes = nullptr; // the object's bytes, read where they lie among the objects' bytes
    KaUInt64 nBits = 0;
    int type = 0;
    KaUInt64 typeEnd = 0;
    KaUInt64 bitSize = 0;
    bool entity = false;
    bool hasXData = false;
    std::vector<XDataBlock> xdata;
    std::pair<KaUInt64, KaUInt64> rawLinks{0, 0};
    bool hasRawLinks = false;
    KaUInt64 ownerHandle = 0;
    // What its head names and the class that builds it: its type's, or its own for a type the file lacks.
    const TypeForm* pForm = nullptr;
    std::string dxfName;
    KaString className;
    const std::string& name() const { return pForm ? pForm->dxfName : dxfName; }
    const KaString& typeClassName() const { return pForm ? pForm->className : className; }
    bool tried = false; // read through its class
    KaSmartPtr<KaDbObject> pObject;
    bool pinned = false;
    KaString failure;
    bool waits = false;
    bool badText = false;
  };
  // The handle met once (a second entry of it fails) and its stub emptied for the object.
  void markMet(const ObjectRead& r);
  // The same for a worker's object read through its class, which its stub then takes.
  void markMetAndBind(ObjectRead& r);
  void meet(const ObjectRead& r);
  // Everything of an object that touches nothing the other objects share.
  void decodeObject(ObjectRead& r);
  void placeObject(ObjectRead& r);
  // Each entry of the map read and placed; failures of an entry left out when recovering. Called once per
  // entry, in map order.
  void readEntry(KaUInt64 mapHandle, KaInt64 offset, ObjectRead* pDecoded);
  // The bytes of the objects that no entry from the next one on reaches go back to the system: the
  // drawing grows while the file's bytes shrink. Entries are counted in blocks of kFloorBlock; given
  // the lowest offset of each block's entries.
  void planRelease(std::vector<std::size_t> blockFloors);
  // The map's bytes, walked once more for each pass over its entries (held, they took eight times as much):
  // where they lie in the file's bytes above every part of them given back during the read, there; else in m_map.
  std::vector<KaUInt8> m_map;
  const KaUInt8* m_pMap = nullptr;
  std::size_t m_nMap = 0;
  std::size_t m_entryCount = 0;
  bool m_mapRises = true; // by handle, as maps do as a rule
  // The handles below this are kept by handle, for a map of this many entries.
  static KaUInt64 denseLimit(std::size_t entries) { return KaUInt64(entries) * 2 + 65536; }
  // A walk of the map's entries, told of no damage (the first walk told it).
  KaDwgObjectMap::Cursor mapCursor() const { return {m_pMap, m_nMap, true, nullptr, true}; }
  void releaseRead();
  static constexpr std::size_t kFloorBlock = 256;
  std::vector<std::size_t> m_floors; // per block of entries: the lowest offset of the entries from there on
  std::vector<std::size_t> m_mapFloors; // per block of entries: the map's bytes up to its first entry's end
  std::size_t m_mapReleased = 0;        // the map's bytes given back
  std::size_t m_entryAt = 0;         // entries read so far
  std::size_t m_released = 0;        // bytes from the start of the objects' bytes given back (whole pages)
  // The code page the filers of the calling thread convert text with (null: the reader's own).
  static void setThreadCodePage(KaDxfCodePage* pCodePage);
  // While alive, warnings of this thread go to the list (null: to the host).
  class NotesOf
  {
  public:
    explicit NotesOf(std::vector<KaString>* pNotes);
    ~NotesOf();
    NotesOf(const NotesOf&) = delete;
    NotesOf& operator=(const NotesOf&) = delete;

  private:
    std::vector<KaString>* m_pWas;
  };
  // The extended data of built objects, attached once every registered application is read.
  void attachXData();
  // The entity lists of blocks and inserts (up to 2000 linked from first to last) filled in file order.
  void linkLists();
  // The container of a paged file (2004 on).
  const KaDwgPagedContainer& container() const;
  // A section of a paged file (2004), put together from its pages.
  std::vector<KaUInt8> pagedSection(const char* name, std::vector<KaString>& notes);
  // The same into room that room(size) gives.
  void pagedSectionInto(const char* name, std::vector<KaString>& notes, const std::function<KaUInt8*(std::size_t)>& room);
  std::vector<KaUInt8> optionalSection(const char* name);
  // Of a paged file: the optional sections read after the objects, taken out early; the file's bytes go.
  void prefetchSections(std::vector<KaString>& notes);
  struct Prefetched
  {
    std::vector<KaUInt8> data;
    bool failed = false;
    KaString error;
    std::vector<KaString> notes; // what its pages said, damage read on in recover mode
  };
  std::map<std::string, Prefetched> m_prefetched;
  bool m_fileReleased = false;
  // The heap's bytes the arrays of each handle of the map take at the start of the objects' read.
  static constexpr std::size_t kHandleRoom = 27;
  void readSummary();
  void readTemplate();
  void readInfoSections();
  // The preview's pictures go to the drawing's thumbnail, for a DXF or DWG written from it.
  void readPreview();
  void takePreview();
  std::vector<KaDwgPreview::Picture> m_preview;
  bool m_previewTaken = false;
  bool m_previewFailed = false;
  KaString m_previewError;
  // Where a DXF written from the drawing puts each entity read through its class.
  void placeEntities();
  // The record as an entity list (blocks, inserts, polylines), null for others.
  KaObjectContainer* containerOf(KaDbObjectImpl* pImpl);
  // The stub lets go of what it holds (the object that stood for it until it is read).
  void release(KaUInt64 handle);
  // The object takes the handle's stub, as kaDbMakeDBR binds it.
  void bind(KaUInt64 handle, KaDbObject* pObject);
  void fail(const KaString& text);
  void damage(const KaString& text); // fails unless recovering
  void warn(const KaString& text);
  static KaString objectName(const std::string& dxfName, KaUInt64 handle);

  KaDbDatabase* m_pDb;
  KaStreamBuf* m_pStream;
  KaDbAuditInfo* m_pAuditInfo;
  KaDbFilerController* m_pController;
  bool m_recover = false;
  bool m_headerOnly = false;
  // Bytes made without clearing, for a reading that writes every one of them.
  class Bytes
  {
  public:
    void make(std::size_t n)
    {
      m_p.reset(new KaUInt8[n]);
      m_n = n;
    }
    KaUInt8* data() { return m_p.get(); }
    const KaUInt8* data() const { return m_p.get(); }
    std::size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    // The whole pages among them go back to the system, but for the first keep bytes, then the bytes to the
    // heap (those kept resident).
    void giveBack(std::size_t keep = 0);

  private:
    std::unique_ptr<KaUInt8[]> m_p;
    std::size_t m_n = 0;
  };
  // A large array's pages go back to the system before the array goes to the heap: the heap keeps what is freed
  // resident, and what the load makes after the reader (its last walks' id lists) took fresh room beside it.
  static constexpr std::size_t kGiveBackAtLeast = std::size_t(256) << 10;
  static void giveBackRoom(void* p, std::size_t n);
  template <class T>
  static void giveBack(std::vector<T>& v)
  {
    v.clear();
    giveBackRoom(v.data(), v.capacity() * sizeof(T));
    std::vector<T>().swap(v);
  }
  // The file's bytes, whose pages are first touched side by side where the load may use threads: a page's
  // first touch costs the system more than reading into it.
  Bytes m_file;
  KaDwgPagedContainer::Spread m_spread;
  KaDwgFileHeader m_header;
  bool m_paged = false; // 2004: the sections come from the pages of m_container
  KaDwgR18Container m_container;
  KaDwgR21Container m_container21; // 2007
  std::vector<KaUInt8> m_summary;
  std::vector<KaUInt8> m_sectionData[3]; // header, classes, object map of a paged file
  // The objects' section of a paged file: its decoding writes every byte.
  Bytes m_objects;
  const KaUInt8* m_pObjects = nullptr; // where object offsets count from
  std::size_t m_nObjects = 0;
  KaDxfCodePage m_codePage;
  KaDb::DwgVersion m_version = KaDb::kDHL_2000;
  KaDb::MaintReleaseVer m_maint = KaDb::kMRelease0;
  std::size_t m_built = 0;
  std::size_t m_builtEntities = 0; // of m_built, the entities (by their type)
  std::size_t m_carried = 0;
  std::size_t m_leftOut = 0;
  std::vector<std::pair<KaUInt64, KaUInt64>> m_owners; // object and owner handles
  struct PendingXData
  {
    KaUInt64 handle;
    std::vector<XDataBlock> blocks;
    KaSmartPtr<KaDbObject> pCarried; // what the handle holds instead when the data cannot be attached
  };
  std::vector<PendingXData> m_xdata;
  // The entity after each entity in its owner's list. Mostly the handle after its own: a mark in the handle's
  // state. Others of the dense handles go to blocks of kLinkBlock handles, made where one is needed; the rest
  // to m_links. An array of every handle's link was a large part of a 2000 file's peak.
  void setNextLink(KaUInt64 handle, KaUInt64 next);
  void setOtherLink(KaUInt64 handle, KaUInt64 next);
  bool nextLink(KaUInt64 handle, KaUInt64& next) const;
  static constexpr unsigned kLinkBlockBits = 12;
  static constexpr std::size_t kLinkBlock = std::size_t(1) << kLinkBlockBits;
  std::vector<std::unique_ptr<KaUInt32[]>> m_nextLinks;
  std::unordered_map<KaUInt64, KaUInt64> m_links;
  std::vector<KaUInt64> m_lists;         // objects whose entity lists wait for linkLists
  // Per handle of the map: kMet once met, kPlaced once read. Map handles are mostly small and dense, so
  // they index an array; the rest go to the map.
  // kLinked: its next entity is in m_nextLinks; kWalked: met by the list walk under way; kAdjacent: its next
  // entity is the handle after its own.
  enum : KaUInt8 { kMet = 1, kPlaced = 2, kLinked = 4, kWalked = 8, kAdjacent = 16 };
  KaUInt8& handleState(KaUInt64 handle) { return handle < m_states.size() ? m_states[handle] : m_farStates[handle]; }
  std::vector<KaUInt8> m_states;
  std::unordered_map<KaUInt64, KaUInt8> m_farStates;
  // The stub of each handle of the map by handle, where the handles are dense (a look-up in the
  // drawing's handle tree per reference was a sixth of a read); filled before the objects are read,
  // only read after. Other handles go to the drawing.
  std::vector<KaDbStub*> m_stubs;
  // Live stubs of modeler objects, gathered by the walk placing the entities for the data store (2013 on).
  std::vector<KaDbStub*> m_modelerStubs;
  bool m_modelerWalked = false;
  KaDbStub* stubOf(KaUInt64 handle, bool create);
  // What every handle of the map holds until its object is read.
  KaSmartPtr<KaDbObject> m_pPlaceholder;
  // Per object type of the file, found before the objects are read: what its head names and the class that
  // builds its objects. Workers read it side by side; a lock and look-ups per object were spared.
  struct TypeForm
  {
    std::string dxfName;
    KaString className;
    bool entity = false;
    KaRxClass* pBuilt = nullptr; // the class of its name or number, before a proxy stands in
    KaRxClass* pRead = nullptr;  // the class read through, a proxy's where one stands in
    int standsFor = 0;
    std::pair<KaRxClass*, bool> builder{nullptr, false};
  };
  TypeForm typeForm(int type);
  std::pair<KaRxClass*, bool> builderOf(KaRxClass* pClass);
  std::vector<TypeForm> m_types;
  // Per class met: the class that builds its objects (null: carried) and whether it makes entities.
  std::unordered_map<KaRxClass*, std::pair<KaRxClass*, bool>> m_builders;
  // Per record type met: where its entity list lies in it, or -1 (the reading thread only).
  std::unordered_map<const std::type_info*, std::ptrdiff_t> m_containerCasts;
  // The last answers by type in slots, asked before the map: a look-up there for each object placed was a tenth
  // of the placing.
  struct ContainerCast
  {
    const std::type_info* pType = nullptr;
    std::ptrdiff_t at = 0;
  };
  ContainerCast m_containerSlots[16];
  // The entity an object placed is; whether its class derives from the entity class is asked once a class
  // (the reading thread only).
  KaDbEntity* placedEntityOf(KaRxObject* pObject);
  KaClassSlotCache<bool> m_entityClasses;
  std::mutex m_buildersMutex;
  // The objects' decoding on worker threads, while readObjects runs it.
  KaDwgParallelLoader* m_pParallel = nullptr;
};

#endif
