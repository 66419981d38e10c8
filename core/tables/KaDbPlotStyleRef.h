#ifndef KA_DB_PLOT_STYLE_REF_H
#define KA_DB_PLOT_STYLE_REF_H

#include "KaDbDatabase.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaString.h"

// The plot style name of an id: in colour-dependent mode "ByBlock", "ByLayer" or "Color_%d" by the
// colour index; otherwise the dictionary name of the id (of the default entry for a null id), "Normal"
// when the plot style name dictionary does not open; empty without a database.
KA_EXPORT KaString kadbPlotStyleName(KaDbDatabase* pDb, const KaDbObjectId& plotStyleId, KaUInt16 colorIndex);
// The id of a plot style name: 0 found; 26 after a placeholder entry was added under the name; 122
// without a database, 288 in colour-dependent mode, 2 when the dictionary does not open (id unchanged).
KA_EXPORT KaResult kadbPlotStyleNameId(KaDbDatabase* pDb, const KaString& name, KaDbObjectId& id);
// The default entry of the drawing's plot style name dictionary (not created); null when it does not open.
KA_EXPORT KaDbObjectId kadbDefaultPlotStyleId(KaDbDatabase* pDb);

// The drawing's ByLayer linetype; null while its linetype table is not modelled.
KA_EXPORT KaDbObjectId kadbLinetypeByLayerOrNull(KaDbDatabase* pDb);

// The plot style and linetype a record refers to, over the record implementation Base.
// Unset plot style and linetype read as the drawing's defaults, cached when they are of its database.
template <class Base>
class KaDbPlotStyleRef : public Base
{
public:
  void setPlotStyleId(const KaDbObjectId& id) { m_plotStyleId = id; }
  KaDbObjectId plotStyleId()
  {
    if (m_plotStyleId.isNull() && this->database())
    {
      const KaDbObjectId def = kadbDefaultPlotStyleId(this->database());
      if (!def.isNull() && def.database() == this->database())
        m_plotStyleId = def;
      return def;
    }
    return m_plotStyleId;
  }
  // The stored id, null included.
  const KaDbObjectId& storedPlotStyleId() const { return m_plotStyleId; }
  KaString plotStyleName(KaUInt16 colorIndex) const
  {
    return kadbPlotStyleName(this->database(), m_plotStyleId, colorIndex);
  }
  KaResult setPlotStyleName(const KaString& name)
  {
    return kadbPlotStyleNameId(this->database(), name, m_plotStyleId);
  }

  void setLinetype(const KaDbObjectId& id, bool = true)
  {
    m_linetypeId = id;
    if (!this->database() && !id.isNull())
      this->setDatabase(id.database());
  }
  virtual KaDbObjectId linetypeId()
  {
    if (m_linetypeId.isNull() && this->database())
    {
      const KaDbObjectId def = kadbLinetypeByLayerOrNull(this->database());
      if (!def.isNull() && def.database() == this->database())
        m_linetypeId = def;
      return def;
    }
    return m_linetypeId;
  }
  const KaDbObjectId& storedLinetypeId() const { return m_linetypeId; }

protected:
  KaDbObjectId m_plotStyleId;
  KaDbObjectId m_linetypeId;
};

#endif
