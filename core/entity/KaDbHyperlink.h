/*
 * Holds one hyperlink as a plain value of three strings and a flag word; the setters store what
 * they are given unchecked, and copies share nothing with the collection they came from.
 */
#ifndef KA_DB_HYPERLINK_H
#define KA_DB_HYPERLINK_H

#include "KaString.h"

// One hyperlink of an object: its target, description, place inside the target and flags.
class KA_EXPORT KaDbHyperlink
{
public:
  KaDbHyperlink() = default;
  // The flags are not taken here: they stay 0 until setFlags is called.
  KaDbHyperlink(const KaString& name, const KaString& description, const KaString& subLocation)
      : m_name(name), m_description(description), m_subLocation(subLocation)
  {
  }

  const KaString& name() const { return m_name; }
  void setName(const KaString& name) { m_name = name; }
  const KaString& description() const { return m_description; }
  void setDescription(const KaString& description) { m_description = description; }
  const KaString& subLocation() const { return m_subLocation; }
  void setSubLocation(const KaString& subLocation) { m_subLocation = subLocation; }
  KaInt32 flags() const { return m_flags; }
  void setFlags(KaInt32 flags) { m_flags = flags; }

private:
  KaString m_name;
  KaString m_description;
  KaString m_subLocation;
  KaInt32 m_flags = 0;
};

#endif
