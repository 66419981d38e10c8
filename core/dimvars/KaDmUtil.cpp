#include "KaDmUtil.h"

namespace
{
// DIMFIT by DIMTMOVE (rows) and DIMATFIT (columns).
const int kDimfit[3][4] = {{0, 1, 2, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}};
// DIMATFIT and DIMTMOVE by DIMFIT 0 to 5.
const int kDimatfit[6] = {0, 1, 2, 3, 3, 3};
const int kDimtmove[6] = {0, 0, 0, 0, 1, 2};
// DIMUNIT by DIMFRAC (rows) and DIMLUNIT 1 to 6 (columns).
const int kDimunit[3][6] = {{1, 2, 3, 4, 5, 8}, {1, 2, 3, 4, 5, 8}, {1, 2, 3, 6, 7, 8}};
// DIMLUNIT and DIMFRAC by DIMUNIT 1 to 8.
const int kDimlunit[8] = {1, 2, 3, 4, 5, 4, 5, 6};
const int kDimfrac[8] = {0, 0, 0, 0, 0, 2, 2, 0};
} // namespace

int KaDmUtil::dimfit(int dimatfit, int dimtmove)
{
  if (dimatfit < 0 || dimatfit > 3 || dimtmove < 0 || dimtmove > 2)
    return 3;
  return kDimfit[dimtmove][dimatfit];
}

int KaDmUtil::dimatfit(int dimfit)
{
  return dimfit >= 0 && dimfit <= 5 ? kDimatfit[dimfit] : 3;
}

int KaDmUtil::dimtmove(int dimfit)
{
  return dimfit >= 0 && dimfit <= 5 ? kDimtmove[dimfit] : 0;
}

int KaDmUtil::dimunit(int dimlunit, int dimfrac)
{
  if (dimlunit < 1 || dimlunit > 6 || dimfrac < 0 || dimfrac > 2)
    return 2;
  return kDimunit[dimfrac][dimlunit - 1];
}

int KaDmUtil::dimlunit(int dimunit)
{
  return dimunit >= 1 && dimunit <= 8 ? kDimlunit[dimunit - 1] : 2;
}

int KaDmUtil::dimfrac(int dimunit)
{
  return dimunit >= 1 && dimunit <= 8 ? kDimfrac[dimunit - 1] : 2;
}
