/*
 * Holds one source-to-clone id pair and its three marks as a plain value. The setters are
 * independent of each other, so keeping the marks consistent is up to the caller.
 */
#ifndef KA_DB_ID_PAIR_H
#define KA_DB_ID_PAIR_H

#include "KaDbObjectId.h"

// One entry of a clone's id mapping: the source object (key), its clone or stand-in (value), and how
// it got there.
class KaDbIdPair
{
public:
  KaDbIdPair() = default;
  // isCloned has no default, so whoever gives both ids must also state it.
  KaDbIdPair(const KaDbObjectId& key, const KaDbObjectId& value, bool isCloned, bool isPrimary = false,
             bool isOwnerXlated = true)
      : m_key(key), m_value(value), m_isCloned(isCloned), m_isPrimary(isPrimary), m_isOwnerXlated(isOwnerXlated)
  {
  }

  const KaDbObjectId& key() const { return m_key; }
  const KaDbObjectId& value() const { return m_value; }
  bool isCloned() const { return m_isCloned; }
  bool isPrimary() const { return m_isPrimary; }
  bool isOwnerXlated() const { return m_isOwnerXlated; }
  // A caller can set just the key and let KaDbIdMapping::compute() fill in the rest.
  void setKey(const KaDbObjectId& key) { m_key = key; }
  void setValue(const KaDbObjectId& value) { m_value = value; }
  void setIsCloned(bool on) { m_isCloned = on; }
  void setIsPrimary(bool on) { m_isPrimary = on; }
  void setIsOwnerXlated(bool on) { m_isOwnerXlated = on; }

private:
  KaDbObjectId m_key;
  KaDbObjectId m_value;
  bool m_isCloned = false;
  bool m_isPrimary = false;
  bool m_isOwnerXlated = true;
};

#endif
