/*
 * Keeps the text empty for every kind but 5, so setType(5) must come before setText().
 */
#include "KaDbSubentId.h"

void KaDbSubentId::setType(KaInt32 type)
{
  m_type = type;
  if (type != kTextType)
    m_text = KaString();
}

void KaDbSubentId::setText(const KaString& text)
{
  if (m_type == kTextType)
    m_text = text;
}

bool KaDbSubentId::operator==(const KaDbSubentId& other) const
{
  return m_index == other.m_index && m_type == other.m_type && m_text == other.m_text;
}
