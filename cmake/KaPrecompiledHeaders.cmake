# Most of a core source's compile time is parsing the same large headers: the standard library's, the
# database's and the object model's. The core parses them once into a precompiled header that each of its
# sources loads. KA_PCH=OFF compiles without, which also shows a source that leans on a header it does not
# include itself.
option(KA_PCH "Precompile the headers most sources of the large targets include" ON)

# What nearly every source of the core includes.
set(KA_CORE_PCH_HEADERS
  <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <set> <string> <unordered_map>
  <vector>
  <KaError.h> <KaRxObjectImpl.h> <KaRxInit.h> <KaResBuf.h> <KaDbAuditInfo.h> <KaDbDatabase.h> <KaDbDatabaseImpl.h>
  <KaDbHostAppServices.h> <KaDbStub.h> <KaDbObject.h> <KaDbObjectNames.h> <KaDbDictionary.h> <KaDbDwgFiler.h>
  <KaDbDxfFiler.h> <KaDbEntity.h> <KaDbBlockTable.h> <KaDbBlockTableRecord.h> <KaDbSymbolTable.h> <KaDbSymUtil.h>
  <KaDbLayerTableRecord.h> <KaDbXrecord.h> <KaDbDatabaseFiling.h>)

# The headers are named as included (<name>), found on the target's include path. The thread-sanitizer build
# still compiles without: its objects have not been rebuilt and tested with it.
function(ka_precompile_headers target)
  if(KA_PCH AND NOT KA_TSAN)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
