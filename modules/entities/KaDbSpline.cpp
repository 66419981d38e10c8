/*
 * Keeps a spline as NURBS data (degree, knots, control points, weights), as fit data (points and
 * end tangents) or as both, and files, edits, transforms and audits them. KaDbSplineImpl::curve()
 * settles which form gives the shape, and planarity, extents and the R12 output all ask it. A DWG
 * file gets one form, a copy can carry both, and DXF writes the lists of both. Saving to R12 or
 * earlier needs decomposeForSave first: it sets m_r12Polyline, which saveAsClass and
 * dxfOutFields_R12 then follow to write a polyline instead.
 */
#include "KaDbSpline.h"
#include "KaDbSplineImpl.h"

#include "KaDbEllipse.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
constexpr KaInt16 kMethodFit = 1024; // made from fit points (files of 2013 on)

// An empty list counts as unweighted. The comparison is exact, so a weight of 1.0000001 already
// makes the spline weighted.
bool weighted(const KaDbSplineImpl* p)
{
  for (double w : p->m_weights)
    if (w != 1.0)
      return true;
  return false;
}

// The DXF flags a spline read from a file has: the form's, and the plane flag, which is the curve's.
KaInt16 fileFlags(const KaDbSplineImpl* p, bool fitForm)
{
  const int form = KaDbSpline::kClosed | KaDbSpline::kPeriodic | KaDbSpline::kRational;
  // The fit form carries no closed, periodic or rational flag, so these are dropped and only the
  // method bit is set; the control form keeps those three and nothing else.
  KaInt16 flags = static_cast<KaInt16>(fitForm ? kMethodFit : p->m_flags & form);
  KaGeVector3d normal;
  // The guard makes sure curve() has something to build from: a control point, or at least two fit
  // points to interpolate.
  if ((!p->m_controlPoints.empty() || p->m_fitPoints.size() >= 2) && p->curve().isPlanar(normal))
    flags = static_cast<KaInt16>(flags | KaDbSpline::kPlanar);
  return flags;
}

// Fit data that defines the curve: enough points, a curve the fit can give (not rational), knots not the
// custom ones of a control-point spline.
bool madeFromFit(const KaDbSplineImpl* p)
{
  // Knot parametrization 15 marks custom knots, which a refit through the points would not give
  // back.
  return p->m_fitPoints.size() >= 2 && !(p->m_flags & KaDbSpline::kRational) && !weighted(p) && p->m_knotParam != 15;
}

// DWG: how the spline was made (1 control points, 2 fit points) and the data of that form.
KaResult dwgInData(KaDbSpline* pObject, KaDbDwgFiler* pFiler)
{
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(pObject);
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  KaInt32 scenario = pFiler->rdInt32();
  // Any other value leaves the layout of what follows unknown, so reading stops before the spline
  // is touched.
  if (scenario != 1 && scenario != 2 && scenario != 3)
    return eInvalidInput;
  if (pFiler->dwgVersion() >= KaDb::kDHL_2013)
  {
    p->m_splineFlags1 = pFiler->rdInt32();
    p->m_knotParam = pFiler->rdInt32();
    // From 2013 files say the form by these two (fit data, or control data when the knot
    // parametrization is the custom one).
    if (fileFiler && (p->m_splineFlags1 & 1))
      scenario = 2;
    // Tested last so that it wins: with bit 1 set and parametrization 15, the scenario first
    // becomes 2 and then 1. Copy filers skip both tests, or a scenario 3 would lose one of its
    // parts.
    if (fileFiler && p->m_knotParam == 15)
      scenario = 1;
  }
  p->m_degree = pFiler->rdInt32();
  // The limit passed below, 1u << 24, is 16777216. Counts are tested before the loops that use
  // them, so a damaged one ends the read instead of driving millions of reads.
  const auto count = [&](KaInt32 n, std::size_t limit) -> bool { return n >= 0 && static_cast<std::size_t>(n) <= limit; };
  // Both forms are emptied because the data may bring only one. After scenario 2 the control
  // points stay empty, which is what makes curve() interpolate the fit points.
  p->m_knots.clear();
  p->m_controlPoints.clear();
  p->m_weights.clear();
  p->m_fitPoints.clear();
  p->m_startTangent = p->m_endTangent = KaGeVector3d();
  // Scenario 3 (our own, copy filers): both forms, control part first.
  if (scenario == 1 || scenario == 3)
  {
    const bool rational = pFiler->rdBool();
    const bool closed = pFiler->rdBool();
    const bool periodic = pFiler->rdBool();
    // Replaces just these three bits and leaves the rest of m_flags alone, since the stream has no
    // other flags at this place.
    p->m_flags = static_cast<KaInt16>((p->m_flags & ~(KaDbSpline::kClosed | KaDbSpline::kPeriodic | KaDbSpline::kRational)) |
                                      (closed ? KaDbSpline::kClosed : 0) | (periodic ? KaDbSpline::kPeriodic : 0) |
                                      (rational ? KaDbSpline::kRational : 0));
    p->m_knotTol = pFiler->rdDouble();
    p->m_controlTol = pFiler->rdDouble();
    const KaInt32 knots = pFiler->rdInt32();
    const KaInt32 points = pFiler->rdInt32();
    const bool weights = pFiler->rdBool();
    if (!count(knots, 1u << 24) || !count(points, 1u << 24))
      return eInvalidInput;
    for (KaInt32 i = 0; i < knots; ++i)
      p->m_knots.push_back(pFiler->rdDouble());
    // Weights are interleaved: point, weight, point, weight. When the weights flag is false
    // m_weights stays empty, which the rest of the code takes as all 1.
    for (KaInt32 i = 0; i < points; ++i)
    {
      p->m_controlPoints.push_back(pFiler->rdPoint3d());
      if (weights)
        p->m_weights.push_back(pFiler->rdDouble());
    }
  }
  if (scenario == 2 || scenario == 3)
  {
    p->m_fitTol = pFiler->rdDouble();
    p->m_startTangent = pFiler->rdVector3d();
    p->m_endTangent = pFiler->rdVector3d();
    const KaInt32 fit = pFiler->rdInt32();
    if (!count(fit, 1u << 24))
      return eInvalidInput;
    for (KaInt32 i = 0; i < fit; ++i)
      p->m_fitPoints.push_back(pFiler->rdPoint3d());
  }
  // Must come after all the lists are read, because the planar flag is found by building the curve
  // from them. Copy filers keep the flags as set above.
  if (fileFiler)
    p->m_flags = fileFlags(p, scenario == 2);
  return eOk;
}

void dwgOutData(const KaDbSpline* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbSplineImpl* p = KaDbSplineImpl::getImpl(pObject);
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  const bool control = !p->m_controlPoints.empty();
  const bool fit = !p->m_fitPoints.empty();
  // Files hold one form: the fit data a spline was made from (readers rebuild its control points, as files
  // of such splines expect), else the control points.
  const bool fitForm = fit && (!control || madeFromFit(p));
  // Take four control points and three fit points, unweighted and not rational, with
  // parametrization 0: a file gets scenario 2 and a copy gets 3. With parametrization 15 the file
  // gets scenario 1. With no points at all it is 1 too, with zero counts.
  const KaInt32 scenario = !fileFiler && control && fit ? 3 : fitForm ? 2 : 1;
  pFiler->wrInt32(scenario);
  if (pFiler->dwgVersion() >= KaDb::kDHL_2013)
  {
    KaInt32 flags1 = p->m_splineFlags1;
    // Bit 1 has to agree with the scenario because dwgInData lets it override the scenario in
    // files. Flags of 5 stay 5 for fit data and go out as 4 for control data.
    if (fileFiler)
      flags1 = scenario == 2 ? (flags1 | 1) : (flags1 & ~1);
    pFiler->wrInt32(flags1);
    pFiler->wrInt32(p->m_knotParam);
  }
  pFiler->wrInt32(p->m_degree);
  if (scenario != 2)
  {
    const bool rational = (p->m_flags & KaDbSpline::kRational) != 0;
    pFiler->wrBool(rational);
    pFiler->wrBool((p->m_flags & KaDbSpline::kClosed) != 0);
    pFiler->wrBool((p->m_flags & KaDbSpline::kPeriodic) != 0);
    pFiler->wrDouble(p->m_knotTol);
    pFiler->wrDouble(p->m_controlTol);
    pFiler->wrInt32(static_cast<KaInt32>(p->m_knots.size()));
    pFiler->wrInt32(static_cast<KaInt32>(p->m_controlPoints.size()));
    // Weights go out only when there is one per control point, as the loop below indexes both
    // lists together. Four weights of 1.0 on a spline not flagged rational are left out.
    const bool weights = p->m_weights.size() == p->m_controlPoints.size() && (rational || weighted(p));
    pFiler->wrBool(weights);
    for (double k : p->m_knots)
      pFiler->wrDouble(k);
    for (std::size_t i = 0; i < p->m_controlPoints.size(); ++i)
    {
      pFiler->wrPoint3d(p->m_controlPoints[i]);
      if (weights)
        pFiler->wrDouble(p->m_weights[i]);
    }
  }
  if (scenario != 1)
  {
    pFiler->wrDouble(p->m_fitTol);
    pFiler->wrVector3d(p->m_startTangent);
    pFiler->wrVector3d(p->m_endTangent);
    pFiler->wrInt32(static_cast<KaInt32>(p->m_fitPoints.size()));
    for (const KaGePoint3d& point : p->m_fitPoints)
      pFiler->wrPoint3d(point);
  }
  // What follows only reports what a file could not hold; a copy loses neither form, so it has
  // nothing to report.
  if (!fileFiler)
    return;
  if (scenario == 1 && fit)
    kaEntityWarn(pObject, L"SPLINE",
                 KaString().format(L"%d fit points, its fit tolerance and end tangents left out, DWG keeps the control "
                                   L"points only",
                                   static_cast<int>(p->m_fitPoints.size())));
  // How it was made is the form's: the other flags come back or are named.
  const KaInt16 back = fileFlags(p, scenario == 2);
  // The method bit is masked out on both sides because it follows from the form chosen and would
  // otherwise raise a warning for a mere change of form.
  if ((back & ~kMethodFit) != (p->m_flags & ~kMethodFit))
    kaEntityWarn(pObject, L"SPLINE",
                 KaString().format(L"flags %d written as %d, DWG holds no others", p->m_flags & ~kMethodFit,
                                   back & ~kMethodFit));
  if (scenario == 2 && control)
    kaEntityWarn(pObject, L"SPLINE",
                 KaString().format(L"its %d control points left out, DWG keeps the fit data it was made from, which "
                                   L"readers rebuild them from",
                                   static_cast<int>(p->m_controlPoints.size())));
}

// DXF: the groups are read one by one in dxfReadOwn; the marker's step starts the lists afresh.
KaResult dxfInStart(KaDbSpline* pObject, KaDbDxfFiler*)
{
  // Only the lists need clearing, because dxfReadOwn appends to them, while the single values are
  // simply overwritten by their groups.
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(pObject);
  p->m_knots.clear();
  p->m_controlPoints.clear();
  p->m_weights.clear();
  p->m_fitPoints.clear();
  return eOk;
}

void dxfOutData(const KaDbSpline* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbSplineImpl* p = KaDbSplineImpl::getImpl(pObject);
  // The normal is left out only for a spline not flagged planar whose normal is the Z axis.
  if ((p->m_flags & KaDbSpline::kPlanar) || !kaEntityIsZAxis(p->m_normal))
    pFiler->wrVector3d(210, p->m_normal);
  // Counts are 16-bit groups; readers of ours take the lists as long as their groups.
  const auto count = [](std::size_t n) { return static_cast<KaInt16>(std::min<std::size_t>(n, 32767)); };
  pFiler->wrInt16(70, p->m_flags);
  pFiler->wrInt16(71, static_cast<KaInt16>(p->m_degree));
  // A list of 40000 knots is announced as 32767, yet all 40000 follow as 40 groups; dxfReadOwn
  // reads the counts only to pass over them.
  pFiler->wrInt16(72, count(p->m_knots.size()));
  pFiler->wrInt16(73, count(p->m_controlPoints.size()));
  pFiler->wrInt16(74, count(p->m_fitPoints.size()));
  pFiler->wrDouble(42, p->m_knotTol);
  pFiler->wrDouble(43, p->m_controlTol);
  // The tolerance and tangents are written only when they carry something; without the group,
  // reading leaves the field as it was.
  if (!p->m_fitPoints.empty())
    pFiler->wrDouble(44, p->m_fitTol);
  if (!p->m_startTangent.isZeroLength())
    pFiler->wrVector3d(12, p->m_startTangent);
  if (!p->m_endTangent.isZeroLength())
    pFiler->wrVector3d(13, p->m_endTangent);
  for (double k : p->m_knots)
    pFiler->wrDouble(40, k);
  // Unlike DWG, the weights go out as a run of their own. Their order alone ties them to the
  // control points, so a list of another length is not written.
  if (p->m_weights.size() == p->m_controlPoints.size() && ((p->m_flags & KaDbSpline::kRational) || weighted(p)))
    for (double w : p->m_weights)
      pFiler->wrDouble(41, w);
  for (const KaGePoint3d& point : p->m_controlPoints)
    pFiler->wrPoint3d(10, point);
  for (const KaGePoint3d& point : p->m_fitPoints)
    pFiler->wrPoint3d(11, point);
}
} // namespace

// A single custom step files the whole record, since which values appear depends on the form
// chosen while writing.
template <>
struct KaDbClassDescription<KaDbSpline>
{
  using Base = KaDbEntity;
  using Impl = KaDbSplineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbSpline"),
                                            kaCustom<KaDbSpline>("data", dwgInData, dwgOutData, dxfInStart, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbSpline, 36, L"AcDbSpline", L"SPLINE")
KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(KaDbSpline)

void KaDbSpline::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // The flag is only as good as the last decomposeForSave, so that call has to come before this
  // one for the same save.
  if (KaDbSplineImpl::getImpl(this)->m_r12Polyline)
  {
    KaDbEntity::dxfOutFields_R12(pFiler);
    writeR12Polyline(pFiler);
    return;
  }
  kaEntityDxfOutR12(this, pFiler);
}

namespace
{
// A thousandth of the size of the spline's control hull (or fit points): what the R12 form may stray.
double r12Tolerance(const KaGeNurbCurve3d& curve)
{
  KaGeExtents3d box;
  for (const KaGePoint3d& p : curve.controlPoints())
    box.addPoint(p);
  // A control hull whose box measures 3 by 4 by 0 has a diagonal of 5 and so a tolerance of 0.005.
  // The floor of 1e-9 keeps a hull shrunk to a point from asking for zero deviation.
  const double size = box.isValid() ? (box.maxPoint() - box.minPoint()).length() : 0.0;
  return std::max(size * 1e-3, 1e-9);
}

KaString tolText(double tol)
{
  return KaString().format(L"%g", tol);
}
} // namespace


// Control points win over fit points whenever they make a valid curve. The result is built anew on
// each call, so callers that need it more than once keep it in a local.
KaGeNurbCurve3d KaDbSplineImpl::curve() const
{
  if (!m_controlPoints.empty())
  {
    std::vector<double> weights;
    // A weight list of the wrong length is ignored here, which gives an unweighted curve, instead
    // of being matched to the wrong points.
    if (m_weights.size() == m_controlPoints.size())
      weights = m_weights;
    KaGeNurbCurve3d c(m_degree, m_knots, m_controlPoints, weights);
    if (c.isValid())
      return c;
  }
  return KaGeNurbCurve3d::interpolate(m_fitPoints, m_startTangent, m_endTangent, m_degree > 0 ? m_degree : 3);
}

// Takes one group per call and appends the list groups in file order, so knots, weights and points
// may arrive interleaved or in runs. False means that the group was not taken and its value not
// read.
bool KaDbSplineImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  KaGePoint3d point;
  KaGeVector3d vector;
  switch (groupCode)
  {
  case 210:
    pFiler->rdVector3d(vector);
    m_normal = kaEntityReadNormal(vector, m_id);
    return true;
  case 70:
    m_flags = pFiler->rdInt16();
    return true;
  case 71:
    m_degree = pFiler->rdInt16();
    return true;
  // The values still have to be read off the filer although nothing uses them.
  case 72: // counts: the lists are as long as the groups that follow
  case 73:
  case 74:
    pFiler->rdInt16();
    return true;
  case 42:
    m_knotTol = pFiler->rdDouble();
    return true;
  case 43:
    m_controlTol = pFiler->rdDouble();
    return true;
  case 44:
    m_fitTol = pFiler->rdDouble();
    return true;
  case 12:
    pFiler->rdVector3d(m_startTangent);
    return true;
  case 13:
    pFiler->rdVector3d(m_endTangent);
    return true;
  case 40:
    m_knots.push_back(pFiler->rdDouble());
    return true;
  case 41:
    m_weights.push_back(pFiler->rdDouble());
    return true;
  case 10:
    pFiler->rdPoint3d(point);
    m_controlPoints.push_back(point);
    return true;
  case 11:
    pFiler->rdPoint3d(point);
    m_fitPoints.push_back(point);
    return true;
  default:
    return false;
  }
}

void KaDbSplineImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = L"SPLINE";
  // Finiteness is tested first, as a length says nothing about a normal that is not finite. A
  // normal of (0, 0, 2) is mended to (0, 0, 1) by scaling; one with no direction becomes the Z
  // axis.
  if (!kaEntityFinite(m_normal) || m_normal.isZeroLength() || std::fabs(m_normal.length() - 1.0) > 1e-9)
  {
    const bool usable = kaEntityFinite(m_normal) && !m_normal.isZeroLength();
    const KaGeVector3d fixed = usable ? m_normal.normal() : KaGeVector3d(0, 0, 1);
    kaEntityAuditFinding(pAudit, m_id, name, L"normal " + kaEntityText(m_normal),
                         KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
    if (pAudit->fixErrors())
      m_normal = fixed;
  }
  kaEntityAuditReal(pAudit, m_id, name, L"knot tolerance", m_knotTol, 0.0, 1e300, 1e-10);
  kaEntityAuditReal(pAudit, m_id, name, L"control point tolerance", m_controlTol, 0.0, 1e300, 1e-10);
  kaEntityAuditReal(pAudit, m_id, name, L"fit tolerance", m_fitTol, 0.0, 1e300, 1e-10);
  if (!m_weights.empty() && m_weights.size() != m_controlPoints.size())
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%d weights", static_cast<int>(m_weights.size())),
                         KaString().format(L"not one per control point (%d)", static_cast<int>(m_controlPoints.size())),
                         KaString(L"weights removed (all 1)"));
    if (pAudit->fixErrors())
    {
      // The rational flag goes with the weights, so that the flags do not promise weights the
      // spline no longer has.
      m_weights.clear();
      m_flags = static_cast<KaInt16>(m_flags & ~KaDbSpline::kRational);
    }
  }
  if (!m_controlPoints.empty())
  {
    // Treats mismatched weights just as curve() does, so the check judges the same curve that
    // curve() would try, even when the finding above was not fixed.
    std::vector<double> weights = m_weights.size() == m_controlPoints.size() ? m_weights : std::vector<double>();
    KaGeNurbCurve3d c(m_degree, m_knots, m_controlPoints, weights);
    if (!c.isValid())
    {
      // Nothing sound to repair it to: the numbers are kept, the curve falls back on its fit points.
      kaEntityAuditFinding(pAudit, m_id, name,
                           KaString().format(L"degree %d, %d knots, %d control points", m_degree,
                                             static_cast<int>(m_knots.size()), static_cast<int>(m_controlPoints.size())),
                           KaString(L"no valid NURBS curve"), KaString(L"left as it is, erase the spline"));
    }
  }
  else if (m_fitPoints.size() < 2)
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%d fit points", static_cast<int>(m_fitPoints.size())),
                         KaString(L"no control points and too few fit points for a curve"),
                         KaString(L"left as it is, erase the spline"));
}

KaDbSpline::KaDbSpline() : KaDbEntity(new KaDbSplineImpl)
{
}

KaDbSpline::KaDbSpline(KaDbSplineImpl* pImpl) : KaDbEntity(pImpl)
{
}

int KaDbSpline::flags() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_flags;
}

void KaDbSpline::setFlags(int flags)
{
  assertWriteEnabled();
  KaDbSplineImpl::getImpl(this)->m_flags = static_cast<KaInt16>(flags);
}

int KaDbSpline::degree() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_degree;
}

KaGeVector3d KaDbSpline::normal() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_normal;
}

KaResult KaDbSpline::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbSplineImpl::getImpl(this)->m_normal, normal);
}

// This and the other list getters hand out the stored list itself, so a reference held across a
// later change shows the new data, and pointers into it may dangle.
const std::vector<double>& KaDbSpline::knots() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_knots;
}

const std::vector<KaGePoint3d>& KaDbSpline::controlPoints() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_controlPoints;
}

const std::vector<double>& KaDbSpline::weights() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_weights;
}

const std::vector<KaGePoint3d>& KaDbSpline::fitPoints() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_fitPoints;
}

KaGeVector3d KaDbSpline::startFitTangent() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_startTangent;
}

KaGeVector3d KaDbSpline::endFitTangent() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_endTangent;
}

double KaDbSpline::knotTolerance() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_knotTol;
}

double KaDbSpline::controlPointTolerance() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_controlTol;
}

double KaDbSpline::fitTolerance() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->m_fitTol;
}

KaResult KaDbSpline::setNurbsData(int degree, const std::vector<double>& knots, const std::vector<KaGePoint3d>& points,
                                  const std::vector<double>& weights)
{
  // The curve is built first as a check, so bad input is refused before the object is opened for
  // change and the old data stays whole.
  const KaGeNurbCurve3d c(degree, knots, points, weights);
  if (!c.isValid())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(this);
  p->m_degree = degree;
  p->m_knots = knots;
  p->m_controlPoints = points;
  // Weights that leave the curve non-rational are not stored, and the flag below follows the same
  // test, so list and flag agree.
  p->m_weights = c.isRational() ? weights : std::vector<double>();
  p->m_flags = static_cast<KaInt16>(c.isRational() ? (p->m_flags | kRational) : (p->m_flags & ~kRational));
  KaGeVector3d normal;
  if (c.isPlanar(normal))
  {
    p->m_flags = static_cast<KaInt16>(p->m_flags | kPlanar);
    // A plane has two opposite normals and the curve may give either. Taking the one on the side
    // of the old normal keeps the spline from flipping over on an edit: an old (0, 0, 1) turns a
    // computed (0, 0, -1) back.
    if (normal.dotProduct(p->m_normal) < 0.0)
      normal = -normal;
    p->m_normal = normal;
  }
  else
    p->m_flags = static_cast<KaInt16>(p->m_flags & ~kPlanar);
  return eOk;
}

KaResult KaDbSpline::setFitData(const std::vector<KaGePoint3d>& fitPoints, const KaGeVector3d& startTangent,
                                const KaGeVector3d& endTangent, double fitTolerance)
{
  // Written as a negated comparison so that a NaN tolerance, which fails every comparison, is
  // refused along with negative ones.
  if (fitPoints.size() < 2 || !(fitTolerance >= 0.0))
    return eInvalidInput;
  for (const KaGePoint3d& point : fitPoints)
    if (!kaEntityFinite(point))
      return eInvalidInput;
  assertWriteEnabled();
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(this);
  p->m_fitPoints = fitPoints;
  p->m_startTangent = startTangent;
  p->m_endTangent = endTangent;
  p->m_fitTol = fitTolerance;
  return eOk;
}

void KaDbSpline::setTolerances(double knotTol, double controlTol)
{
  assertWriteEnabled();
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(this);
  p->m_knotTol = knotTol;
  p->m_controlTol = controlTol;
}

KaGeNurbCurve3d KaDbSpline::curve() const
{
  assertReadEnabled();
  return KaDbSplineImpl::getImpl(this)->curve();
}

// Asks the curve itself instead of the planar flag, which setFlags can set to anything.
bool KaDbSpline::isPlanar() const
{
  assertReadEnabled();
  KaGeVector3d normal;
  return KaDbSplineImpl::getImpl(this)->curve().isPlanar(normal);
}

KaResult KaDbSpline::subTransformBy(const KaGeMatrix3d& xform)
{
  assertReadEnabled();
  // An affine map of the control points (and fit data) maps the curve: any non-singular matrix does.
  if (std::fabs(xform.det()) < 1e-300)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(this);
  for (KaGePoint3d& point : p->m_controlPoints)
    point.transformBy(xform);
  for (KaGePoint3d& point : p->m_fitPoints)
    point.transformBy(xform);
  // Tangents are directions with a length, so they are mapped as vectors, and a scaling changes
  // their length as well.
  p->m_startTangent.transformBy(xform);
  p->m_endTangent.transformBy(xform);
  KaGeVector3d normal = p->m_normal;
  // Normals follow the inverse transpose.
  const KaGeMatrix3d inv = xform.inverse();
  // The indices are swapped to multiply by the transpose. Doubling x maps the in-plane direction
  // (1, 0, -1) to (2, 0, -1); the normal (1, 0, 1) becomes (0.5, 0, 1), still perpendicular, while
  // mapping it directly would give (2, 0, 1), which is not.
  normal = KaGeVector3d(inv(0, 0) * normal.x + inv(1, 0) * normal.y + inv(2, 0) * normal.z,
                        inv(0, 1) * normal.x + inv(1, 1) * normal.y + inv(2, 1) * normal.z,
                        inv(0, 2) * normal.x + inv(1, 2) * normal.y + inv(2, 2) * normal.z);
  if (!normal.isZeroLength())
    p->m_normal = normal.normal();
  return eOk;
}

KaResult KaDbSpline::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaGeNurbCurve3d c = KaDbSplineImpl::getImpl(this)->curve();
  // With neither valid control data nor a usable fit there is no box to give, and the caller's
  // extents are left untouched.
  if (!c.isValid())
    return eInvalidExtents;
  extents = c.extents();
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbSpline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                    bool& exchangeXData)
{
  KaDbSplineImpl* p = KaDbSplineImpl::getImpl(this);
  const KaGeNurbCurve3d c = p->curve();
  const bool polyline = version <= KaDb::kDHL_R12 && KaDbEllipse::r12FormDesc() && c.isValid();
  // The object is opened for change only when the flag differs. A later save to a newer version
  // passes here as well and clears the flag again.
  if (polyline != p->m_r12Polyline)
  {
    assertWriteEnabled(false, false);
    p->m_r12Polyline = polyline;
  }
  if (polyline)
  {
    const double tol = r12Tolerance(c);
    KaGeVector3d normal;
    // Before R10 the form must lie at z = 0 in the world XY plane. A normal of (0, 0, -1) is that
    // plane too, hence the absolute value, but a planar spline at z = 5 still counts as flattened.
    const bool flattened = version < KaDb::kDHL_R10 && (!c.isPlanar(normal, 1e-9) || std::fabs(normal.z) != 1.0 ||
                                                        c.evalPoint(c.startParam()).z != 0.0);
    kaEntityWarn(this, L"SPLINE",
                 KaString().format(L"written as a POLYLINE of %d vertices within %ls of the curve",
                                   static_cast<int>(c.sample(tol).size()), tolText(tol).c_str()) +
                     (flattened ? L" laid flat on the world XY plane" : L"") + L", DXF " +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  }
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDbSpline::saveAsClass(KaRxClass* pClass) const
{
  // The R12 polyline class is the one KaDbEllipse holds, so both kinds are saved under it; while
  // it is missing, the spline keeps the class it was given.
  return KaDbSplineImpl::getImpl(this)->m_r12Polyline && KaDbEllipse::r12FormDesc() ? KaDbEllipse::r12FormDesc() : pClass;
}

// R12 form: a 2D polyline in the spline's plane when it is planar, else a 3D polyline; its vertices,
// then the end of the sequence.
void KaDbSpline::writeR12Polyline(KaDbDxfFiler* pFiler) const
{
  const KaDbSplineImpl* p = KaDbSplineImpl::getImpl(this);
  const KaGeNurbCurve3d c = p->curve();
  std::vector<KaGePoint3d> points = c.sample(r12Tolerance(c));
  KaGeVector3d normal;
  bool planar = c.isPlanar(normal, 1e-9);
  if (planar && normal.dotProduct(p->m_normal) < 0.0)
    normal = -normal;
  // R9 has neither 3D polylines nor extrusions: its form lies in the world XY plane (named on saving).
  const bool flat = pFiler->dwgVersion() < KaDb::kDHL_R10;
  if (flat)
  {
    planar = true;
    normal = KaGeVector3d(0.0, 0.0, 1.0);
  }
  // The allowance grows with the distance from the origin, as rounding does: near the origin it is
  // about 1e-12, a million units out about 1e-6. A closed polyline joins its ends by flag, so the
  // repeated last vertex is dropped.
  const bool closed = points.size() > 2 && points.front().distanceTo(points.back()) <= 1e-12 * (1.0 + points.front().asVector().length());
  if (closed)
    points.pop_back();
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(normal).transpose();
  double elevation = 0.0;
  // One elevation serves the whole polyline, so the first vertex's height above the plane through
  // the origin stands for all.
  if (planar && !points.empty() && !flat)
  {
    KaGePoint3d first = points.front();
    first.transformBy(toPlane);
    elevation = first.z;
  }
  pFiler->wrInt16(66, 1);
  pFiler->wrPoint3d(10, KaGePoint3d(0.0, 0.0, planar ? elevation : 0.0));
  // Bit 1 closes the polyline and bit 8 makes it a 3D one: a closed planar spline gets 1, an open
  // spatial one 8, a closed spatial one 9.
  pFiler->wrInt16(70, static_cast<KaInt16>((closed ? 1 : 0) | (planar ? 0 : 8)));
  if (planar && !kaEntityIsZAxis(normal))
    pFiler->wrVector3d(210, normal);
  const KaString layer = KaDbEntityImpl::getImpl(this)->layerName();
  for (KaGePoint3d point : points)
  {
    pFiler->wrString(0, KaString(L"VERTEX"));
    pFiler->wrName(8, layer);
    if (planar)
    {
      point.transformBy(toPlane);
      // Sets the same height exactly for each vertex, removing the rounding left by the turn into
      // the plane; for the flat R9 form this is what lays the vertex down on z = 0.
      point.z = elevation;
    }
    pFiler->wrPoint3d(10, point);
    // Flag 32 marks a vertex of a 3D polyline and has to match bit 8 in the header above.
    if (!planar)
      pFiler->wrInt16(70, 32);
  }
  // Group 66 announced that vertices follow, and this record is what tells a reader where they
  // end.
  pFiler->wrString(0, KaString(L"SEQEND"));
  pFiler->wrName(8, layer);
}
