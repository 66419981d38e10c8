#ifndef KA_DB_DXF_LOADER_H
#define KA_DB_DXF_LOADER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObjectId.h"
#include "KaSmartPtr.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class KaDbSymbolTable;
class KaString;

// The part of a DXF load that keeps the resolvers its records hand over and runs them after the file.
class KA_EXPORT KaDbDxfLoader
{
public:
  virtual ~KaDbDxfLoader();

  // To the filer's DXF loader; without a controller the resolver runs at once.
  static void addResolver(KaDbDxfLoadResolver* pResolver, KaDbDxfFiler* pFiler);
  // The loader of the filer's controller, or null.
  static KaDbDxfLoader* of(KaDbDxfFiler* pFiler);

  void keepResolver(KaDbDxfLoadResolver* pResolver);
  // Each kept resolver once, in the order kept; they are released afterwards.
  void runResolvers();
  std::size_t numResolvers() const { return m_resolvers.size(); }

  // One resolver kept for many records under a key (the entities naming one missing layer): the one
  // kept under it, or null. Keys are forgotten once the kept resolvers run.
  KaDbDxfLoadResolver* sharedResolver(const std::wstring& key) const;
  void keepSharedResolver(const std::wstring& key, KaDbDxfLoadResolver* pResolver);

  // A table of the file (its layers, text styles, linetypes) with the records read in it, before it joins the
  // drawing at the end of the load: an object read after it takes the record of a name from it at once,
  // the one the end of the load would give it (null: the name waits for the end). Forgotten once the kept
  // resolvers run.
  enum TableRead
  {
    kLayersRead,
    kTextStylesRead,
    kLinetypesRead,
    kTablesRead
  };
  void setTableRead(TableRead kind, KaDbSymbolTable* pTable);
  KaDbObjectId recordRead(TableRead kind, const KaString& name);
  // The same for a name as the file's bytes (UTF-8), asked for most entities (their layer) before a string is
  // made of it: the record kept under the bytes (the null id when recordRead found none), or false when
  // they are not kept yet (then recordRead and keepRecordRead).
  bool recordReadAsBytes(TableRead kind, std::string_view utf8, KaDbObjectId& id) const;
  void keepRecordRead(TableRead kind, std::string_view utf8, const KaDbObjectId& id);

private:
  std::vector<KaSmartPtr<KaDbDxfLoadResolver>> m_resolvers;
  std::unordered_map<std::wstring, KaDbDxfLoadResolver*> m_shared;
  // What each name found: the table does not change while objects are read, and a search of it
  // compares names record by record.
  struct Read
  {
    KaSmartPtr<KaDbSymbolTable> pTable;
    std::unordered_map<std::wstring, KaDbObjectId> found;
    // The same by the names' bytes: an open table of a power of two places, asked for every entity (a library
    // map of few names compares the name with each of them).
    struct Named
    {
      std::string bytes;
      KaDbObjectId id;
      bool used = false;
    };
    std::vector<Named> foundAsBytes;
    std::size_t numFoundAsBytes = 0;
  };
  Read m_read[kTablesRead];
};

#endif
