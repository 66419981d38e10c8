/*
 * Keeps the length of one pattern repeat beside the dashes and sums it again on reading once its
 * valid flag is down.
 */
#include "KaGiLinetype.h"

#include <cmath>

double KaGiLinetype::patternLength() const
{
  if ((m_flags & kLengthValid) == 0)
  {
    double sum = 0.0;
    // Gaps count with their size: 0.5, -0.25 and 0 give 0.75.
    for (const KaGiLinetypeDash& dash : m_dashes)
      sum += std::fabs(dash.length);
    m_patternLength = sum;
    m_flags |= kLengthValid;
  }
  return m_patternLength;
}

void KaGiLinetype::setPatternLength(double length)
{
  m_patternLength = length;
  // A length within 1e-10 of zero counts as unknown.
  setFlag(kLengthValid, !(std::fabs(length) <= 1e-10));
}

void KaGiLinetype::setNumDashes(int count)
{
  m_dashes.resize(static_cast<KaArray<KaGiLinetypeDash>::size_type>(count < 0 ? 0 : count));
  setFlag(kLengthValid, false);
}

void KaGiLinetype::setDashAt(int index, double length)
{
  KaGiLinetypeDash& dash = m_dashes.at(static_cast<KaArray<KaGiLinetypeDash>::size_type>(index));
  // Clears any shape, text and style the dash had.
  dash.reset();
  dash.length = length;
  setFlag(kLengthValid, false);
}

bool KaGiLinetype::operator==(const KaGiLinetype& other) const
{
  // Comparing may sum and store either side's length.
  return (m_flags & (kByBlock | kByLayer)) == (other.m_flags & (kByBlock | kByLayer)) &&
         patternLength() == other.patternLength() && m_dashes == other.m_dashes;
}
