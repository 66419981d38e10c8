/*
 * Converts numbers, angles, points and colours to text and back with the settings of the database
 * set on it. Each call makes a fresh view of the header, so a changed variable takes effect on the
 * next call and nothing is cached here. The point methods are built on the linear pair, and toUCS
 * and fromUCS on the matrix that UCS2WCS fills. In a layout that matrix depends on a process-wide
 * viewport query, which has to be installed before the first such call.
 */
#include "KaDbUnitsFormatterImpl.h"

#include <atomic>

#include "KaDbDatabase.h"
#include "KaDbDatabaseHeaderView.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"
#include "KaUnitsFormatterTool.h"

#include <atomic>
#include <cmath>

KaRxClass* KaDbUnitsFormatterImpl::g_pDesc = nullptr;

namespace
{
constexpr double kTwoPi = 6.283185307179586;

KaDbDatabaseHeaderView header(const KaDbDatabase* pDb)
{
  return KaDbDatabaseHeaderView(pDb);
}

// Lengths and angles have separate suppression settings: DIMZIN serves formatLinear and DIMAZIN
// serves formatAngle.
int zeroSuppression(const KaDbDatabase* pDb, bool angular)
{
  return angular ? static_cast<int>(pDb->dimazin()) : static_cast<int>(pDb->dimzin());
}

// A text that ends in a digit or a decimal point names no unit, so it is in the drawing's units.
bool namesNoUnit(const KaString& text)
{
  const std::wstring& s = text.str();
  // Trailing blanks are skipped first, so "12.5 " counts as a plain number while "45d" does not. A
  // blank text gives false and is left unscaled.
  const std::size_t last = s.find_last_not_of(L" \t\r\n");
  if (last == std::wstring::npos)
    return false;
  const wchar_t c = s[last];
  return (c >= L'0' && c <= L'9') || c == L'.';
}
} // namespace

KaRxObject* KaDbUnitsFormatterImpl::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbUnitsFormatterImpl, KaDbUnitsFormatter>(this, pClass);
}

// A second call keeps the class already made. rxUninit sets the pointer back to null, so a later
// rxInit can build the class anew.
void KaDbUnitsFormatterImpl::rxInit()
{
  if (!g_pDesc)
    g_pDesc = newKaRxClass(KaString(L"KaDbUnitsFormatterImpl"), KaDbUnitsFormatter::desc(), &pseudoConstructor);
}

void KaDbUnitsFormatterImpl::rxUninit()
{
  if (g_pDesc)
    deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaDbUnitsFormatterImpl::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaRxObjectImpl<KaDbUnitsFormatterImpl>()), kKaRxObjAttach);
}

KaString KaDbUnitsFormatterImpl::formatCmColor(const KaCmColorBase& color) const
{
  return formatColor(KaCmColor(color));
}

KaSharedPtr<KaCmColorBase> KaDbUnitsFormatterImpl::unformatCmColor(const KaString& text) const
{
  return KaSharedPtr<KaCmColorBase>(new KaCmColor(unformatColor(text)));
}

KaString KaDbUnitsFormatterImpl::formatLinear(double value) const
{
  // With no header to read, lengths come out as decimals with precision 4.
  if (!m_pDb)
    return formatL(value, kDecimal, 4, 0, 0, nullptr, nullptr, true);
  const KaDbDatabaseHeaderView h = header(m_pDb);
  return formatL(value, h.getLUNITS(), h.getLUPREC(), zeroSuppression(m_pDb, false), h.getUNITMODE(), nullptr,
                 nullptr, true);
}

double KaDbUnitsFormatterImpl::unformatLinear(const KaString& text) const
{
  return unformatL(text);
}

KaString KaDbUnitsFormatterImpl::formatAngle(double value) const
{
  if (!m_pDb)
    return formatA(value, kDegrees, 0, 0, 0);
  const KaDbDatabaseHeaderView h = header(m_pDb);
  return formatA(value, h.getAUNITS(), h.getAUPREC(), zeroSuppression(m_pDb, true), h.getUNITMODE());
}

double KaDbUnitsFormatterImpl::unformatAngle(const KaString& text) const
{
  double value = unformatA_unnorm(text, false);
  // A plain number has been read as degrees, so it is rescaled when the drawing counts otherwise.
  // In grads "100" arrives as 100 degrees and times 0.9 becomes 90 degrees; in radians "1" arrives
  // as pi/180 and times 180/pi becomes 1. A text that names its unit must skip this, or it would
  // be converted twice.
  if (m_pDb && namesNoUnit(text))
  {
    const int units = header(m_pDb).getAUNITS();
    if (units == kGrads)
      value *= 0.9;
    else if (units == kRadians)
      value *= 57.29577951308232;
  }
  // fmod keeps the sign of its operand, so -pi/2 stays negative here and needs the full turn added
  // to become 3pi/2.
  value = std::fmod(value, kTwoPi);
  if (value < 0)
    value += kTwoPi;
  // A tiny negative angle plus a full turn rounds to the full turn itself.
  return value >= kTwoPi ? 0.0 : value;
}

double KaDbUnitsFormatterImpl::toUserAngle(double value) const
{
  const KaDbDatabaseHeaderView h = header(m_pDb);
  // With ANGBASE 0.5, a value of 2 gives 1.5, or -1.5 when ANGDIR is set; fromUserAngle takes
  // either back to 2. The result is not brought into a single turn, so it may be negative.
  const double user = value - h.getANGBASE();
  return h.getANGDIR() ? -user : user;
}

double KaDbUnitsFormatterImpl::fromUserAngle(double value) const
{
  const KaDbDatabaseHeaderView h = header(m_pDb);
  return h.getANGDIR() ? h.getANGBASE() - value : h.getANGBASE() + value;
}

KaString KaDbUnitsFormatterImpl::formatPoint(const KaGePoint3d& point) const
{
  return formatLinear(point.x) + L"," + formatLinear(point.y) + L"," + formatLinear(point.z);
}

KaGePoint3d KaDbUnitsFormatterImpl::unformatPoint(const KaString& text) const
{
  KaGePoint3d point;
  double* coordinates[] = {&point.x, &point.y, &point.z};
  KaString rest = text;
  // next takes one field off the front of rest on each pass. With "1,2" the text runs out before
  // the third pass, and z keeps the value the point was constructed with.
  for (double* pCoordinate : coordinates)
  {
    if (rest.isEmpty())
      return point;
    *pCoordinate = unformatLinear(KaUnitsFormatterTool::next(rest, L","));
  }
  // A fourth field would be dropped without a word: the text is no point.
  if (!rest.isEmpty())
    throw KaError(eInvalidInput, L"\"" + text + L"\" has more than three coordinates");
  return point;
}

namespace
{
std::atomic<KaDbUnitsFormatterImpl::ActiveViewportNumber> g_activeViewportNumber{nullptr};
}

void KaDbUnitsFormatterImpl::setActiveViewportNumber(ActiveViewportNumber pQuery)
{
  g_activeViewportNumber = pQuery;
}

KaDbUnitsFormatterImpl::ActiveViewportNumber KaDbUnitsFormatterImpl::activeViewportNumber()
{
  return g_activeViewportNumber;
}

void KaDbUnitsFormatterImpl::UCS2WCS(KaGeMatrix3d& matrix) const
{
  const KaDbDatabaseHeaderView h = header(m_pDb);
  bool modelSpace = h.getTILEMODE();
  if (!modelSpace)
  {
    // Copied once, so that the null test and the call below use the same function even if another
    // thread replaces it. An answer of 0 or 1 keeps the layout's PUCS variables; 2 and above
    // select the model's UCS variables.
    const ActiveViewportNumber pQuery = g_activeViewportNumber;
    if (!pQuery)
      throw KaError(eNotImplementedYet, L"the coordinate system of a layout needs the viewports of the core library, not installed");
    // A model view inside a layout works in the model's coordinate system.
    modelSpace = pQuery(m_pDb) > 1;
  }
  const KaGePoint3d origin = modelSpace ? h.getUCSORG() : h.getPUCSORG();
  const KaGeVector3d xAxis = modelSpace ? h.getUCSXDIR() : h.getPUCSXDIR();
  const KaGeVector3d yAxis = modelSpace ? h.getUCSYDIR() : h.getPUCSYDIR();
  // Only the x and y directions are read from the header; z follows from them by the right-hand
  // rule.
  const KaGeVector3d zAxis = xAxis.crossProduct(yAxis);
  matrix.setToIdentity();
  // The axes fill the first three columns and the origin the fourth, which is the translation.
  // With world axes and origin (10,0,0), fromUCS takes (1,2,0) to (11,2,0).
  const double columns[4][3] = {{xAxis.x, xAxis.y, xAxis.z},
                                {yAxis.x, yAxis.y, yAxis.z},
                                {zAxis.x, zAxis.y, zAxis.z},
                                {origin.x, origin.y, origin.z}};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r)
      matrix(r, c) = columns[c][r];
}

KaGePoint3d KaDbUnitsFormatterImpl::toUCS(const KaGePoint3d& point) const
{
  KaGeMatrix3d matrix;
  UCS2WCS(matrix);
  // The matrix leads from user to world coordinates, so the way into the user system is its
  // inverse.
  return matrix.inverse() * point;
}

KaGePoint3d KaDbUnitsFormatterImpl::fromUCS(const KaGePoint3d& point) const
{
  KaGeMatrix3d matrix;
  UCS2WCS(matrix);
  return matrix * point;
}
