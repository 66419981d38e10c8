#include "KaStringCutter.h"

bool KaStringCutter::getNext(KaString& out)
{
  const int comma = m_pos <= m_line.getLength() ? m_line.find(L',', m_pos) : -1;
  if (comma < 0)
  {
    out = m_pos < m_line.getLength() ? m_line.mid(m_pos) : KaString();
    m_pos = m_line.getLength();
    return true;
  }
  out = m_line.mid(m_pos, comma - m_pos);
  m_pos = comma + 1;
  return false;
}

bool KaStringCutter::getDescription(KaString& out)
{
  out = m_pos < m_line.getLength() ? m_line.mid(m_pos) : KaString();
  m_pos = m_line.getLength();
  return true;
}
