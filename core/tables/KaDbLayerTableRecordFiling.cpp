/*
 * Reads and writes a layer record as DWG, as DXF and as the R12 form of DXF. Small functions,
 * mostly in read and write pairs, each handle one piece of the record, and kSteps lists them in
 * filing order with the version from which each applies. The filing overrides check the open state
 * and hand over to the described filing functions, which work from that list. DXF reading is
 * different: the single step dxfInLayer loops over the groups itself. R12 has its own read loop
 * and shares the colour and linetype helpers. All of them work straight on the fields of the Impl
 * object, so the checks made by the record's setters mostly do not run here.
 */
#include "KaDbLayerTableRecord.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDxfDeferredWarning.h"
#include "KaDbDxfLoader.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbLinetypeDxfLoadResolver.h"
#include "KaDbObjectNames.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbUtils.h"

namespace
{
using Impl = KaDbLayerTableRecordImpl;
using Layer = KaDbLayerTableRecord;

// Each constant is the value just after a named version, so a step that begins at k22 is left out
// for R14 and taken for whatever is newer.
constexpr KaDb::DwgVersion k22 = KaDb::DwgVersion(KaDb::kDHL_R14 + 1);
constexpr KaDb::DwgVersion k24 = KaDb::DwgVersion(KaDb::kDHL_2000 + 1);
constexpr KaDb::DwgVersion k26 = KaDb::DwgVersion(KaDb::kDHL_2004 + 1);
constexpr KaDb::DwgVersion k30 = KaDb::DwgVersion(KaDb::kDHL_2010 + 1);

Impl* impl(const Layer* pLayer)
{
  return Impl::getImpl(pLayer);
}

// ---- DWG ----

// Up to R14 four booleans; then one word: lineweight index in bits 5-9, then plottable, locked, frozen
// in new viewports, off and frozen.
KaResult dwgInFlags(Layer* pLayer, KaDbDwgFiler* pFiler)
{
  Impl* p = impl(pLayer);
  // The cached transparency was worked out from the record as it stood before; dropping it makes
  // the next query compute it again from what is read now.
  p->dropTransparencyCache();
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    // The order of these four reads is the file layout and must match dwgOutFlags. Lineweight and
    // plottable are not in this form, so those two fields keep the values they had.
    p->setIsFrozen(pFiler->rdBool());
    p->setIsOff(pFiler->rdBool());
    p->setIsFrozenVPDefault(pFiler->rdBool());
    p->setIsLocked(pFiler->rdBool());
    return eOk;
  }
  // Example: 0x03B1 is 945, which is 29 * 32 + 16 + 1, so the lineweight index is 29 and the layer
  // is plottable and frozen, but not off, locked or frozen in new viewports.
  const KaUInt16 word = static_cast<KaUInt16>(pFiler->rdInt16());
  p->m_lineWeightIndex = static_cast<KaInt8>((word >> 5) & 0x1F);
  p->setPlottable((word & 0x10) != 0);
  p->setIsLocked((word & 0x08) != 0);
  p->setIsFrozenVPDefault((word & 0x04) != 0);
  p->setIsOff((word & 0x02) != 0);
  p->setIsFrozen((word & 0x01) != 0);
  return eOk;
}

void dwgOutFlags(const Layer* pLayer, KaDbDwgFiler* pFiler)
{
  const Impl* p = impl(pLayer);
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    pFiler->wrBool(p->isFrozen());
    pFiler->wrBool(p->m_off);
    pFiler->wrBool(p->isFrozenVPDefault());
    pFiler->wrBool(p->isLocked());
    return;
  }
  // Exact reverse of the unpacking in dwgInFlags; the largest value is 31 * 32 + 31 = 1023, so it
  // fits 16 bits. isPlottable() also looks at the name, so a Defpoints layer is written as not
  // plottable even when its own flag is set.
  const int word = (p->m_lineWeightIndex & 0x1F) * 32 + (p->isPlottable() ? 16 : 0) + (p->isLocked() ? 8 : 0) +
                   (p->isFrozenVPDefault() ? 4 : 0) + (p->m_off ? 2 : 0) + (p->isFrozen() ? 1 : 0);
  pFiler->wrInt16(static_cast<KaInt16>(word));
}

KaResult dwgInPlotStyle(Layer* pLayer, KaDbDwgFiler* pFiler)
{
  impl(pLayer)->setPlotStyleId(pFiler->rdHardPointerId());
  return eOk;
}

void dwgOutPlotStyle(const Layer* pLayer, KaDbDwgFiler* pFiler)
{
  pFiler->wrHardPointerId(const_cast<Impl*>(impl(pLayer))->plotStyleId());
}

KaResult dwgInColor(Layer* pLayer, KaDbDwgFiler* pFiler)
{
  Impl* p = impl(pLayer);
  p->m_color.dwgIn(pFiler);
  const int method = p->m_color.colorMethod();
  // A layer cannot take its colour from a block, so that method becomes index 7 without a message.
  // A method outside the known range is told and replaced just when a file is read without an
  // audit; under an audit, and for other kinds of filer, the value stays as read.
  if (method == KaCmEntityColor::kByBlock)
    p->m_color.setColorIndex(7);
  else if ((method < KaCmEntityColor::kByLayer || method > KaCmEntityColor::kNone) && pFiler->filerType() == KaDb::kFileFiler &&
           !pFiler->getAuditInfo())
  {
    KaDbDatabase* pDb = pFiler->database();
    if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
      pHost->warning(kaDbGetObjectName(pLayer) + L": " + pHost->formatMessage(588, method));
    pLayer->setColorIndex(7);
  }
  return eOk;
}

void dwgOutColor(const Layer* pLayer, KaDbDwgFiler* pFiler)
{
  impl(pLayer)->m_color.dwgOut(pFiler);
}

KaResult dwgInMaterial(Layer* pLayer, KaDbDwgFiler* pFiler)
{
  impl(pLayer)->setMaterialId(pFiler->rdHardPointerId());
  return eOk;
}

void dwgOutMaterial(const Layer* pLayer, KaDbDwgFiler* pFiler)
{
  pFiler->wrHardPointerId(const_cast<Impl*>(impl(pLayer))->materialId());
}

KaResult dwgInLinetype(Layer* pLayer, KaDbDwgFiler* pFiler)
{
  Impl* p = impl(pLayer);
  KaDbObjectId id = pFiler->rdHardPointerId();
  // A null linetype is reported to the audit if one is running, otherwise as a warning, and is
  // then replaced by the drawing's ByLayer linetype. Without a database the id stays null, and
  // linetypeId() looks for Continuous once there is one.
  if (id.isNull())
  {
    KaDbDatabase* pDb = pFiler->database();
    KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
    if (KaDbAuditInfo* pAudit = pFiler->getAuditInfo())
    {
      pAudit->printError(pLayer, pHost ? pHost->formatMessage(599, kaDbGetObjectIdName(id).c_str()) : KaString(),
                         pHost ? pHost->formatMessage(563) : KaString(),
                         pHost ? pHost->formatMessage(574, L"ByLayer") : KaString());
      pAudit->errorsFound(1);
      pAudit->errorsFixed(1);
    }
    else if (pHost)
      pHost->warning(KaResult(156), pLayer->objectId());
    if (pDb)
      id = kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByLayerId);
  }
  p->setLinetype(id);
  return eOk;
}

void dwgOutLinetype(const Layer* pLayer, KaDbDwgFiler* pFiler)
{
  // linetypeId() is not const because it replaces a null id by Continuous and keeps it, so writing
  // can fill in that field of a layer opened for read. materialId() above does the same with
  // Global.
  pFiler->wrHardPointerId(const_cast<Impl*>(impl(pLayer))->linetypeId());
}

// ---- DXF ----

// The linetype by name. A load resolves it once the whole file is read (the linetype table may come
// later, and a name it lacks is then told with the layer's handle); otherwise at once.
void readLinetypeName(Layer* pLayer, KaDbDxfFiler* pFiler, const KaString& name)
{
  KaSmartPtr<KaDbLinetypeDxfLoadResolver> pResolver = KaDbLinetypeDxfLoadResolver::createObject(pLayer, name);
  if (KaDbDxfLoader* pLoader = KaDbDxfLoader::of(pFiler))
  {
    // The loader holds on to the resolver, so the layer has no linetype from this name until the
    // load reaches its resolving stage.
    pLoader->keepResolver(pResolver.get());
    return;
  }
  KaDbDatabase* pDb = pFiler->database();
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get())
          : KaSmartPtr<KaDbSymbolTable>();
  // With no linetype table to search, the name itself is kept beside a null id. dxfOutLinetype
  // looks at this kept name first, so the linetype name is written again as it was read.
  if (pTable.isNull())
  {
    pLayer->setLinetypeObjectId(KaDbObjectId());
    impl(pLayer)->m_carriedLinetypeName = name;
    return;
  }
  const KaDbObjectId id = pTable->getAt(name);
  if (id.isNull())
    KaDbDxfDeferredWarning::warn(pLayer, pFiler, L"linetype \"" + name + L"\" is not in the drawing, Continuous taken");
  // For an unknown name this sets a null id, which reads as Continuous.
  pLayer->setLinetypeObjectId(id);
}

void readColorIndex(Layer* pLayer, KaDbDxfFiler* pFiler)
{
  Impl* p = impl(pLayer);
  KaInt16 index = pFiler->rdInt16();
  // The sign carries the off state: -3 gives an off layer of colour 3, and 3 turns the layer on.
  // Zero counts as on, and fixColorIndex then makes it 7. -32768 has no positive counterpart in 16
  // bits, but it too lies outside 1 to 255 and ends as 7.
  p->setIsOff(index < 0);
  if (index < 0)
    index = static_cast<KaInt16>(-index);
  Impl::fixColorIndex(index, pFiler, pLayer);
  p->m_color.setColorIndex(static_cast<KaUInt16>(index));
}

KaResult dxfInLayer(Layer* pLayer, KaDbDxfFiler* pFiler)
{
  Impl* p = impl(pLayer);
  p->dropTransparencyCache();
  // Colour 7 stands when the input has no group 62 or 420.
  p->m_color.setColorIndex(7);
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      pFiler->pushBackItem(); // the extended data has its own reader
      break;
    }
    switch (code)
    {
    case 2:
      // The name goes straight into the field, past setName() and its refusal to rename layer "0".
      pFiler->rdString(p->m_name);
      break;
    case 70:
      p->setFlags(static_cast<KaUInt16>(pFiler->rdInt16()));
      break;
    case 62:
      readColorIndex(pLayer, pFiler);
      break;
    case 420:
    {
      // A plain 24-bit value is the true colour, named by the 430 after it (kept, so that a conversion
      // does not lose the colour-book name).
      const KaUInt32 value = static_cast<KaUInt32>(pFiler->rdInt32());
      // Example: 16744448 is 0xFF8000, its top byte is zero, and it is stored as 0xC2FF8000, where
      // the top byte marks a true colour. dxfOutColor masks that byte off again. The value
      // replaces the index set by an earlier 62, so a 62 that came later would override it.
      const bool trueColor = (value >> 24) == 0;
      if (trueColor)
        p->m_color.setColor(value | 0xC2000000u);
      if (!pFiler->atEOF())
      {
        // One item is read ahead. A 430 is consumed here even if the colour before it was not
        // taken; anything else is pushed back for the main loop. A 430 in any other place reaches
        // the default branch and is ignored.
        if (pFiler->nextItem() == 430)
        {
          KaString key;
          pFiler->rdString(key);
          // A key that cannot be split into names clears them, so the new colour does not keep the
          // names of an earlier one.
          if (trueColor && !p->m_color.setNamesFromDictionaryKey(key))
            p->m_color.setNames(KaString());
        }
        else
          pFiler->pushBackItem();
      }
      break;
    }
    case 6:
    {
      KaString name;
      pFiler->rdString(name);
      readLinetypeName(pLayer, pFiler, name);
      break;
    }
    case 290:
      p->setPlottable(pFiler->rdBool());
      break;
    case 370:
      // Group 370 holds the lineweight itself, while the record keeps its index, the same index
      // that the DWG flags word carries. dxfOutLineWeight converts back.
      p->m_lineWeightIndex =
          static_cast<KaInt8>(KaDbUtils::lineWeightIndex(static_cast<KaDb::LineWeight>(pFiler->rdInt16())));
      break;
    case 390:
      p->setPlotStyleId(pFiler->rdObjectId());
      break;
    case 347:
      p->setMaterialId(pFiler->rdObjectId());
      break;
    case 348:
      p->m_visualStyleId = pFiler->rdObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void dxfOutColor(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  const Impl* p = impl(pLayer);
  // Written for a true colour as well, since the sign of this group is what tells a reader that
  // the layer is off.
  pFiler->wrInt16(62, p->getLayerColorIndex(true));
  // R12 output comes through here too, and this version test keeps groups 420 and 430 out of it.
  if (pFiler->dwgVersion() >= k24 && p->m_color.colorMethod() == KaCmEntityColor::kByColor)
  {
    pFiler->wrInt32(420, static_cast<KaInt32>(p->m_color.color() & 0xFFFFFF));
    const KaString key = p->m_color.getDictionaryKey();
    if (!key.isEmpty())
      pFiler->wrString(430, key);
  }
}

void dxfOutLinetype(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  const Impl* p = impl(pLayer);
  KaString name = p->m_carriedLinetypeName;
  // Three sources in turn: the name kept from reading, the name of the linetype record, and
  // Continuous, so group 6 is not left empty.
  if (name.isEmpty())
    name = KaDbSymUtil::getSymbolName(const_cast<Impl*>(p)->linetypeId());
  if (name.isEmpty())
    name = KaDbSymUtil::linetypeContinuousName();
  pFiler->wrName(6, name);
}

void dxfOutPlottable(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  const bool plottable = impl(pLayer)->isPlottable();
  // A bag filer gets group 290 in either state; for other filers true is passed as the default
  // value.
  if (pFiler->filerType() == KaDb::kBagFiler)
    pFiler->wrBool(290, plottable);
  else
    pFiler->wrBoolOpt(290, plottable, true);
}

void dxfOutLineWeight(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  pFiler->wrInt16(370, static_cast<KaInt16>(KaDbUtils::lineWeightByIndex(impl(pLayer)->m_lineWeightIndex)));
}

void dxfOutPlotStyle(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  pFiler->wrObjectId(390, const_cast<Impl*>(impl(pLayer))->plotStyleId());
}

void dxfOutMaterial(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  pFiler->wrObjectId(347, const_cast<Impl*>(impl(pLayer))->materialId());
}

void dxfOutVisualStyle(const Layer* pLayer, KaDbDxfFiler* pFiler)
{
  pFiler->wrObjectId(348, impl(pLayer)->m_visualStyleId);
}

KaResult dwgInVisualStyle(Layer* pLayer, KaDbDwgFiler* pFiler)
{
  impl(pLayer)->m_visualStyleId = pFiler->rdHardPointerId();
  return eOk;
}

void dwgOutVisualStyle(const Layer* pLayer, KaDbDwgFiler* pFiler)
{
  pFiler->wrHardPointerId(impl(pLayer)->m_visualStyleId);
}
} // namespace

// The DWG fields and the DXF groups go in different orders; each form's steps are in its own order
// where the other form has none. DXF reading takes the groups in any order (dxfInLayer).
template <>
struct KaDbClassDescription<KaDbLayerTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbLayerTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The four functions of a step are DWG in, DWG out, DXF in and DXF out, and a null one means the
  // step has no part in that form. Plot style and material appear twice because DWG files them
  // around the colour, while DXF writes them after the lineweight. dxfInLayer hangs on the flags
  // step, which has no version limit, and reads the groups of the later steps too. Moving a step
  // that has DWG functions changes the file layout.
  static constexpr auto kSteps = std::tuple_cat(
      kaSymbolRecordSteps<Layer>(L"AcDbLayerTableRecord"),
      std::tuple(kaCustom<Layer>("flags", dwgInFlags, dwgOutFlags, dxfInLayer, nullptr),
                 kaCustom<Layer>("plot style", dwgInPlotStyle, dwgOutPlotStyle, nullptr, nullptr, kaFrom(k22)),
                 kaCustom<Layer>("colour", dwgInColor, dwgOutColor, nullptr, dxfOutColor),
                 kaCustom<Layer>("material", dwgInMaterial, dwgOutMaterial, nullptr, nullptr, kaFrom(k26)),
                 kaCustom<Layer>("linetype", dwgInLinetype, dwgOutLinetype, nullptr, dxfOutLinetype),
                 kaCustom<Layer>("plottable", nullptr, nullptr, nullptr, dxfOutPlottable, kaFrom(k22)),
                 kaCustom<Layer>("lineweight", nullptr, nullptr, nullptr, dxfOutLineWeight, kaFrom(k22)),
                 kaCustom<Layer>("plot style id", nullptr, nullptr, nullptr, dxfOutPlotStyle, kaFrom(k22)),
                 kaCustom<Layer>("material id", nullptr, nullptr, nullptr, dxfOutMaterial, kaFrom(k26)),
                 kaCustom<Layer>("visual style", dwgInVisualStyle, dwgOutVisualStyle, nullptr, dxfOutVisualStyle,
                                 kaFrom(k30))));
  static_assert(kadbDescriptionIsSound(kSteps));
};

int KaDbLayerTableRecordImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbLayerTableRecord>(this, pFiler, groupCode, pData);
}

KaResult KaDbLayerTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbLayerTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbLayerTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbLayerTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// R12: name, flags, colour (negative when off) and linetype name, without markers.
KaResult KaDbLayerTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = impl(this);
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      pFiler->pushBackItem();
      break;
    }
    switch (code)
    {
    case 2:
      pFiler->rdString(p->m_name);
      break;
    case 6:
    {
      KaString name;
      pFiler->rdString(name);
      readLinetypeName(this, pFiler, name);
      break;
    }
    case 62:
      readColorIndex(this, pFiler);
      break;
    case 70:
      p->setFlags(static_cast<KaUInt16>(pFiler->rdInt16()));
      break;
    // Groups of the newer forms, such as 420 or 370, are passed over and do not change the layer.
    default:
      break;
    }
  }
  return eOk;
}

void KaDbLayerTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // The base part goes first, ahead of the colour and linetype groups that belong to the layer
  // alone.
  KaDbSymbolTableRecord::dxfOutFields_R12(pFiler);
  dxfOutColor(this, pFiler);
  dxfOutLinetype(this, pFiler);
}
