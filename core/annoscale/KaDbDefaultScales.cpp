/*
 * Fills an empty scale list from one of two constant tables, chosen by the drawing's measurement
 * setting. Each row becomes a new KaDbScale stored under the row's key.
 */
#include "KaDbDefaultScales.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbScale.h"
#include "KaDbUtils.h"
#include "KaError.h"

namespace
{
// The scale is paper units to drawing units. The row 1/8" = 1'-0" holds 0.125 and 12, both in
// inches, which makes 0.125 / 12 = 1/96.
struct ScaleRow
{
  const wchar_t* key;
  const wchar_t* name;
  double paper;
  double drawing;
};

constexpr ScaleRow kMetric[] = {
    {L"A0", L"1:1", 1, 1},     {L"A1", L"1:2", 1, 2},     {L"A2", L"1:4", 1, 4},    {L"A3", L"1:5", 1, 5},
    {L"A4", L"1:8", 1, 8},     {L"A5", L"1:10", 1, 10},   {L"A6", L"1:16", 1, 16},  {L"A7", L"1:20", 1, 20},
    {L"A8", L"1:30", 1, 30},   {L"A9", L"1:40", 1, 40},   {L"B0", L"1:50", 1, 50},  {L"B1", L"1:100", 1, 100},
    {L"B2", L"2:1", 2, 1},     {L"B3", L"4:1", 4, 1},     {L"B4", L"8:1", 8, 1},    {L"B5", L"10:1", 10, 1},
    {L"B6", L"100:1", 100, 1},
};

// The imperial keys skip B0.
constexpr ScaleRow kImperial[] = {
    {L"A0", L"1:1", 1, 1},
    {L"A1", L"1/128\" = 1'-0\"", 0.0078125, 12},
    {L"A2", L"1/64\" = 1'-0\"", 0.015625, 12},
    {L"A3", L"1/32\" = 1'-0\"", 0.03125, 12},
    {L"A4", L"1/16\" = 1'-0\"", 0.0625, 12},
    {L"A5", L"3/32\" = 1'-0\"", 0.09375, 12},
    {L"A6", L"1/8\" = 1'-0\"", 0.125, 12},
    {L"A7", L"3/16\" = 1'-0\"", 0.1875, 12},
    {L"A8", L"1/4\" = 1'-0\"", 0.25, 12},
    {L"A9", L"3/8\" = 1'-0\"", 0.375, 12},
    {L"B1", L"1/2\" = 1'-0\"", 0.5, 12},
    {L"B2", L"3/4\" = 1'-0\"", 0.75, 12},
    {L"B3", L"1\" = 1'-0\"", 1, 12},
    {L"B4", L"1-1/2\" = 1'-0\"", 1.5, 12},
    {L"B5", L"3\" = 1'-0\"", 3, 12},
    {L"B6", L"6\" = 1'-0\"", 6, 12},
    {L"B7", L"1'-0\" = 1'-0\"", 12, 12},
};
// Equal lengths also let the conditional in the loop below yield an array: with different lengths
// both tables would decay to pointers, and the range-for would not compile.
static_assert(std::size(kMetric) == 17 && std::size(kImperial) == 17);
} // namespace

void kadbInitializeAnnotationScales(KaDbDatabase* pDb)
{
  KaDbDictionaryPtr pList = KaDbUtils::namedDictionaryForWrite(pDb, KaString(L"ACAD_SCALELIST"));
  if (pList->numEntries() > 0)
    return;
  const bool metric = pDb->getMEASUREMENT() != KaDb::kEnglish;
  bool first = true;
  for (const ScaleRow& row : metric ? kMetric : kImperial)
  {
    KaDbScalePtr pScale = KaDbScale::createObject();
    pScale->setScaleName(KaString(row.name));
    pScale->setDrawingUnits(row.drawing);
    pScale->setPaperUnits(row.paper);
    // True for the first row only, so "1:1" has to stay at the top of both tables.
    pScale->setIsUnitScale(first);
    pList->setAt(KaString(row.key), pScale.get());
    first = false;
  }
}
