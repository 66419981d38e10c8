#ifndef KA_DB_FILE_DEPENDENCY_H
#define KA_DB_FILE_DEPENDENCY_H

#include "KaString.h"

class KaDbDatabase;

namespace KaDb
{
// The one outside file an object names (a font, an external-reference path, a plot style), kept counted in
// its database's file dependency list as the name changes and the object closes, is erased and unerased.
class KA_EXPORT FileDependency
{
public:
  explicit FileDependency(const KaString& feature) : m_feature(feature) {}

  // Without updateManager the name is taken as entered already (a read that enters nothing).
  void setFileName(const KaString& fileName, KaDbDatabase* pDb, bool updateManager);
  // Enters the name when it is not entered yet.
  void subClose(KaDbDatabase* pDb);
  void subErase(bool erasing, KaDbDatabase* pDb);

  bool isDependencyCreated() const { return m_dependencyCreated; }
  const KaString& feature() const { return m_feature; }
  operator const KaString&() const { return m_fileName; }

private:
  bool m_dependencyCreated = false;
  KaString m_fileName;
  KaString m_feature;
};
} // namespace KaDb

#endif
