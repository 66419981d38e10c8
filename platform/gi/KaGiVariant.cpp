/*
 * Stores one value under a type tag and reads it back, converting between numbers where that makes
 * sense. Each set call switches the tag and drops table elements, but leaves the other scalar
 * fields as they were, so readers must check the tag before they trust a field. Bools, ints and
 * colours share the integer field.
 */
#include "KaGiVariant.h"

#include <cmath>

void KaGiVariant::set(bool value)
{
  m_type = kBoolean;
  m_elements.clear();
  m_int = value ? 1 : 0;
}

void KaGiVariant::set(KaInt32 value)
{
  m_type = kInt;
  m_elements.clear();
  m_int = value;
}

void KaGiVariant::set(double value)
{
  m_type = kDouble;
  m_elements.clear();
  m_double = value;
}

void KaGiVariant::set(const KaCmEntityColor& value)
{
  m_type = kColor;
  m_elements.clear();
  m_int = static_cast<KaInt32>(value.color());
}

void KaGiVariant::set(const KaString& value)
{
  m_type = kString;
  m_elements.clear();
  m_text = value;
}

void KaGiVariant::setElem(const KaString& name, const KaGiVariant& value)
{
  // Turning a scalar into a table discards the scalar's meaning; an existing table keeps its
  // elements.
  if (m_type != kTable)
  {
    m_type = kTable;
    m_elements.clear();
  }
  for (auto& element : m_elements)
    if (element.first == name)
    {
      // Replacing in place keeps the element's position, which matters to operator==.
      element.second = value;
      return;
    }
  m_elements.emplace_back(name, value);
}

const KaGiVariant* KaGiVariant::getElem(const KaString& name) const
{
  if (m_type != kTable)
    return nullptr;
  for (const auto& element : m_elements)
    if (element.first == name)
      return &element.second;
  return nullptr;
}

bool KaGiVariant::asBoolean() const
{
  if (m_type == kDouble)
    return m_double != 0.0;
  return (m_type == kBoolean || m_type == kInt) && m_int != 0;
}

KaInt32 KaGiVariant::asInt() const
{
  // The fraction is cut off, so 3.9 gives 3 and -3.9 gives -3. NaN, infinities and magnitudes from
  // 2147483647 up give 0, since casting an out-of-range double is undefined.
  if (m_type == kDouble)
    return std::isfinite(m_double) && std::fabs(m_double) < 2147483647.0 ? static_cast<KaInt32>(m_double) : 0;
  return m_type == kBoolean || m_type == kInt ? m_int : 0;
}

double KaGiVariant::asDouble() const
{
  if (m_type == kDouble)
    return m_double;
  return m_type == kBoolean || m_type == kInt ? static_cast<double>(m_int) : 0.0;
}

KaCmEntityColor KaGiVariant::asColor() const
{
  KaCmEntityColor color;
  if (m_type == kColor)
    color.setColor(static_cast<KaUInt32>(m_int));
  return color;
}

bool KaGiVariant::operator==(const KaGiVariant& other) const
{
  // No conversion here: the int 1 and the bool true differ.
  if (m_type != other.m_type)
    return false;
  switch (m_type)
  {
  case kUndefined:
    return true;
  case kDouble:
    return m_double == other.m_double;
  case kString:
    return m_text == other.m_text;
  case kTable:
    // Order counts: the same names and values set in another order compare unequal.
    return m_elements == other.m_elements;
  default:
    return m_int == other.m_int;
  }
}
