/*
 * Moves a material's data between its members and the records in its extension dictionary, around
 * saving and loading. Two sets of channel maps are kept: m_maps holds the full maps, and
 * m_fileMaps holds what goes into the file's own fields. Before a save, decomposeObject copies the
 * first set to the second, moves what the fields cannot carry into records, and leaves m_maps
 * untouched. After a load, composeForLoad puts the records' values back into m_fileMaps, and
 * showReadMaps copies those to m_maps. Each write function has a read function that must agree
 * with it on group codes and, for the round-trip chain, on order.
 */
#include "KaDbMaterialImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbMaterialTextures.h"
#include "KaDbObjectNames.h"
#include "KaDbProxySave.h"
#include "KaDbXrecDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaGiGenericTexture.h"

namespace
{
// Indexed by Channel, like kSourceCodes, so both arrays must follow the enum's order. kBump is 4,
// which gives the key "BUMP" and the source code 179.
const wchar_t* const kChannelKeys[KaDbMaterial::kChannelCount] = {L"DIFFUSE", L"SPECULAR", L"REFLECTION",
                                                                   L"OPACITY", L"BUMP",     L"REFRACTION"};
constexpr int kSourceCodes[KaDbMaterial::kChannelCount] = {72, 77, 171, 175, 179, 273};
const wchar_t* const kAdvancedKey = L"ADVMATERIAL";
const wchar_t* const kRoundTripKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kContainer = L"Container";
const wchar_t* const kRoundTripHead = L"MATERIAL";

// The key of the record that holds a channel's two tilings: channel 4 gives "BUMPTILE".
KaString tileKey(int channel)
{
  return KaString(kChannelKeys[channel]) + L"TILE";
}

// kKaRxObjAttach makes the smart pointer take over the reference that new gives, without adding
// one, so the filer goes when the pointer does.
KaSmartPtr<KaDbXrecDxfFiler> filerOver(KaDbXrecord* pRecord, KaDbDatabase* pDb)
{
  return KaSmartPtr<KaDbXrecDxfFiler>(new KaDbXrecDxfFiler(pRecord, pDb), kKaRxObjAttach);
}

// Every reading loop here stops on this test. It also stops where extended data begins, so such
// items are not taken for the record's own.
bool atEnd(KaDbDxfFiler* pFiler)
{
  return pFiler->atEOF() || pFiler->atEndOfObject() || pFiler->atExtendedData();
}

// The records of one material's extension dictionary, opened as they are needed.
class Records
{
public:
  Records(KaDbObject* pObject, bool create) : m_pObject(pObject)
  {
    if (create)
      pObject->createExtensionDictionary();
    // An erased dictionary counts as none: m_pDict stays null, get() then returns null and
    // remove() does nothing, while fresh() makes a dictionary when it needs one.
    const KaDbObjectId id = pObject->extensionDictionary();
    if (!id.isNull() && !id.isErased())
      m_pDict = KaDbDictionary::cast(id.openObject(KaDb::kForWrite).get());
  }
  // The dictionary goes when a record's removal leaves it empty.
  ~Records()
  {
    const bool tryRelease = m_removed && !m_pDict.isNull();
    // The write-opened dictionary is let go before the material is asked to release it. The null
    // test is therefore taken first, while m_pDict still tells whether there was one.
    m_pDict.release();
    if (tryRelease)
      m_pObject->releaseExtensionDictionary();
  }
  bool exists() const { return !m_pDict.isNull(); }
  KaDbXrecordPtr get(const KaString& key) const
  {
    // Null has three causes: no dictionary, no such key, or an entry that is not an xrecord.
    return m_pDict.isNull() ? KaDbXrecordPtr() : KaDbXrecord::cast(m_pDict->getAt(key, KaDb::kForWrite).get());
  }
  void remove(const KaString& key)
  {
    if (m_pDict.isNull())
      return;
    // The entry is opened before its key is removed, since the key is the way to reach it. No cast
    // is made, so an entry of another kind is removed too.
    KaDbObjectPtr pOld = m_pDict->getAt(key, KaDb::kForWrite);
    if (pOld.isNull())
      return;
    m_pDict->remove(key);
    pOld->erase();
    m_removed = true;
  }
  // The record of the key emptied for new contents. One already there is kept, so that its handle stays
  // the one the file gave through any number of conversions.
  KaDbXrecordPtr fresh(const KaString& key)
  {
    // Passing a null chain empties the record but leaves the object and its dictionary entry in
    // place.
    if (KaDbXrecordPtr pOld = get(key); !pOld.isNull())
    {
      pOld->setFromRbChain(nullptr, m_pObject->database());
      return pOld;
    }
    // Reached when the key is free or holds something other than an xrecord; the latter is cleared
    // away before the new record takes the key.
    remove(key);
    if (m_pDict.isNull())
    {
      // The dictionary is made only when a first record needs it, so a material with nothing to
      // store gets none. If it still cannot be had, the save is stopped by an exception, not by a
      // false result.
      m_pObject->createExtensionDictionary();
      m_pDict = KaDbDictionary::cast(m_pObject->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
      if (m_pDict.isNull())
        throw KaError(eNotThatKindOfClass, kaDbGetWarningName(m_pObject->objectId()) + L": extension dictionary");
    }
    KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
    m_pDict->setAt(key, pRecord.get());
    return pRecord;
  }

private:
  KaDbObject* m_pObject;
  KaDbDictionaryPtr m_pDict;
  bool m_removed = false;
};

// The round-trip chain of 2000 and 2004 files, after its head: newer values, then each channel's source
// with the diffuse texture after a source of 2.
void writeRoundTrip(KaDbDxfFiler* pFiler, const KaDbMaterialImpl& m)
{
  pFiler->wrString(102, kRoundTripHead);
  pFiler->wrDouble(148, m.m_translucence);
  // Code 149 is written twice, and only the order tells the values apart: self-illumination first,
  // then reflectivity. readRoundTrip relies on the same order.
  pFiler->wrDouble(149, m.m_selfIllumination);
  pFiler->wrDouble(149, m.m_reflectivity);
  pFiler->wrInt32(93, m.m_illuminationModel);
  pFiler->wrInt32(94, static_cast<KaInt32>(m.m_channelFlags));
  pFiler->wrInt8(282, static_cast<KaInt8>(m.m_mode));
  for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
  {
    const KaGiMaterialMap& map = m.m_fileMaps[channel];
    // A plain source number is written only when no procedural texture was. Textures that
    // decomposeObject has already moved to channel records arrive here with the source kFile.
    if (map.source() != KaGiMaterialMap::kProcedural ||
        !KaDbMaterialTextures::dxfOutProcedural(pFiler, map.texture().get(), kSourceCodes[channel]))
      pFiler->wrInt16(kSourceCodes[channel], static_cast<KaInt16>(map.source()));
  }
}

// False when an item is missing or out of place: the values read so far stay, the record with them.
bool readRoundTrip(KaDbDxfFiler* pFiler, KaDbMaterialImpl& m)
{
  bool found = false;
  // Items before the head are skipped. A record without the head returns true: it holds no chain,
  // so nothing is broken and loading goes on with the other records.
  while (!found && !atEnd(pFiler))
  {
    const int code = pFiler->nextItem();
    found = code == 102 && pFiler->rdString() == kRoundTripHead;
  }
  if (!found)
    return true;
  // Steps to the next item and accepts it only if it has the expected code; another item is pushed
  // back unread. This makes the chain strictly ordered: if 93 is missing after the two 149 items,
  // the three doubles are kept and the rest is not read.
  const auto next = [&](int code) {
    if (atEnd(pFiler))
      return false;
    if (pFiler->nextItem() == code)
      return true;
    pFiler->pushBackItem();
    return false;
  };
  if (!next(148))
    return false;
  m.m_translucence = pFiler->rdDouble();
  if (!next(149))
    return false;
  m.m_selfIllumination = pFiler->rdDouble();
  if (!next(149))
    return false;
  m.m_reflectivity = pFiler->rdDouble();
  if (!next(93))
    return false;
  m.m_illuminationModel = pFiler->rdInt32();
  if (!next(94))
    return false;
  m.m_channelFlags = static_cast<KaUInt32>(pFiler->rdInt32());
  if (!next(282))
    return false;
  m.m_mode = pFiler->rdInt8();
  for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
  {
    if (!next(kSourceCodes[channel]))
      return false;
    KaGiMaterialMap& map = m.m_fileMaps[channel];
    map.setSource(pFiler->rdInt16());
    // The texture's items stand between this source and the next channel's, so they must be
    // consumed here before the loop looks for the next code.
    if (map.source() == KaGiMaterialMap::kProcedural)
      map.setTexture(KaDbMaterialTextures::dxfInProcedural(pFiler));
  }
  return true;
}

void writeAdvanced(KaDbDxfFiler* pFiler, const KaDbMaterialImpl& m)
{
  pFiler->wrDouble(460, m.m_colorBleedScale);
  pFiler->wrDouble(461, m.m_indirectBumpScale);
  pFiler->wrDouble(462, m.m_reflectanceScale);
  pFiler->wrDouble(463, m.m_transmittanceScale);
  pFiler->wrBool(290, m.m_twoSided);
  pFiler->wrInt16(270, static_cast<KaInt16>(m.m_luminanceMode));
  pFiler->wrDouble(464, m.m_luminance);
  pFiler->wrBool(293, m.m_anonymous);
  pFiler->wrInt16(272, static_cast<KaInt16>(m.m_globalIllumination));
  pFiler->wrInt16(273, static_cast<KaInt16>(m.m_finalGather));
}

// Unlike the round-trip chain, the items may come in any order and may be missing; a missing one
// leaves its member as it was. The record's mere presence marks the material as advanced, so the
// next save writes it again.
void readAdvanced(KaDbDxfFiler* pFiler, KaDbMaterialImpl& m)
{
  while (!atEnd(pFiler))
  {
    switch (pFiler->nextItem())
    {
    case 460:
      m.m_colorBleedScale = pFiler->rdDouble();
      break;
    case 461:
      m.m_indirectBumpScale = pFiler->rdDouble();
      break;
    case 462:
      m.m_reflectanceScale = pFiler->rdDouble();
      break;
    case 463:
      m.m_transmittanceScale = pFiler->rdDouble();
      break;
    case 290:
      m.m_twoSided = pFiler->rdBool();
      break;
    case 270:
      m.m_luminanceMode = pFiler->rdInt16();
      break;
    case 464:
      m.m_luminance = pFiler->rdDouble();
      break;
    case 293:
      m.m_anonymous = pFiler->rdBool();
      break;
    case 272:
      m.m_globalIllumination = pFiler->rdInt16();
      break;
    case 273:
      m.m_finalGather = pFiler->rdInt16();
      break;
    default:
      break; // not the record's: skipped
    }
  }
  m.m_advanced = true;
}

// Code 270 is the U tiling and 271 the V tiling. A missing one leaves that direction of the mapper
// unchanged.
void readTiling(KaDbDxfFiler* pFiler, KaGiMapper& mapper)
{
  while (!atEnd(pFiler))
  {
    const int code = pFiler->nextItem();
    if (code == 270)
      mapper.setUTiling(static_cast<KaGiMapper::Tiling>(pFiler->rdInt16()));
    else if (code == 271)
      mapper.setVTiling(static_cast<KaGiMapper::Tiling>(pFiler->rdInt16()));
  }
}

// A channel's record: "Container", then a procedural texture or a generic texture's definition.
KaGiMaterialTexturePtr readChannel(KaDbDxfFiler* pFiler)
{
  bool found = false;
  while (!found && !atEnd(pFiler))
    found = pFiler->nextItem() == 300 && pFiler->rdString() == kContainer;
  // Without the "Container" marker the result is null, and composeForLoad then leaves the
  // channel's map as it is.
  if (!found)
    return nullptr;
  if (!atEnd(pFiler))
  {
    // The item after the marker decides the kind. Any of the six source codes means a procedural
    // texture: with 171, its value is read and dropped and the texture follows. Another code
    // already belongs to the generic definition, so it is pushed back for dxfInVariant.
    const int code = pFiler->nextItem();
    bool source = false;
    for (int c : kSourceCodes)
      source = source || c == code;
    if (source)
    {
      pFiler->rdInt16();
      return KaDbMaterialTextures::dxfInProcedural(pFiler);
    }
    pFiler->pushBackItem();
  }
  auto pGeneric = std::make_shared<KaGiGenericTexture>();
  KaGiVariant definition;
  KaDbMaterialTextures::dxfInVariant(pFiler, definition);
  pGeneric->setDefinition(definition);
  return pGeneric;
}
} // namespace

// Prepares m_fileMaps and the records for the target version. The order matters: channel textures
// are moved out first, then the round-trip chain is written while a diffuse wood or marble is
// still in its map, and only then is that texture dropped for 2004 and earlier. Versions up to R14
// take another path and touch no record here.
bool KaDbMaterialImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (version <= KaDb::kDHL_R14)
    return kadbSaveBefore2000(pObject, saveType, version);
  if (!KaDbObjectImpl::decomposeObject(pObject, saveType, version))
    return false;
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const KaString form = KaString(saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version);
  const bool older = version <= KaDb::kDHL_2004;
  // The chain needs a target of 2004 or earlier, a host and SAVEROUNDTRIP on. Without a database
  // there is no host, hence no chain and no warning.
  const bool roundTrip = older && pHost && pHost->getSAVEROUNDTRIP();
  Records records(pObject, false);
  for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
  {
    KaGiMaterialMap& map = m_fileMaps[channel];
    // Copied anew on each save, so replacements made for an earlier target version do not carry
    // over: a texture dropped for 2004 is back when saving to 2007.
    map = m_maps[channel];
    const KaGiMaterialTexture* pTexture = map.texture().get();
    bool textureRecord = false;
    if (map.source() == KaGiMaterialMap::kProcedural && pTexture)
    {
      const auto* pGeneric = dynamic_cast<const KaGiGenericTexture*>(pTexture);
      // The diffuse wood or marble stays in the map: in the file from 2007, in the round-trip chain before.
      if (pGeneric || channel != KaDbMaterial::kDiffuse)
      {
        KaDbXrecordPtr pRecord = records.fresh(kChannelKeys[channel]);
        KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
        pFiler->wrString(300, kContainer);
        if (pGeneric)
          KaDbMaterialTextures::dxfOutVariant(pFiler.get(), pGeneric->definition());
        else
          KaDbMaterialTextures::dxfOutProcedural(pFiler.get(), pTexture, kSourceCodes[channel]);
        pFiler->push();
        // The texture now lives in its record, so the field says kFile with no texture.
        // composeForLoad reverses this when it finds the record. pTexture is a raw pointer and
        // must not be used after this.
        map.setTexture(nullptr);
        map.setSource(KaGiMaterialMap::kFile);
        textureRecord = true;
      }
    }
    // Removes the record left from an earlier state, which would otherwise bring the old texture
    // back at the next load.
    if (!textureRecord)
      records.remove(kChannelKeys[channel]);
    const KaGiMapper& mapper = map.mapper();
    // A tiling record the file gave stays, written anew, even when both tilings now agree: its values
    // are still right and the drawing keeps its objects.
    if (mapper.uTiling() != mapper.vTiling() || !records.get(tileKey(channel)).isNull())
    {
      KaDbXrecordPtr pRecord = records.fresh(tileKey(channel));
      KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
      pFiler->wrInt16(270, static_cast<KaInt16>(mapper.uTiling()));
      pFiler->wrInt16(271, static_cast<KaInt16>(mapper.vTiling()));
      pFiler->push();
    }
  }
  if (!m_advanced)
    records.remove(kAdvancedKey);
  else
  {
    KaDbXrecordPtr pRecord = records.fresh(kAdvancedKey);
    KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
    writeAdvanced(pFiler.get(), *this);
    pFiler->push();
  }
  // A chain left from an earlier save goes as well when this target does not use one, so that no
  // outdated values stay behind.
  if (!roundTrip)
    records.remove(kRoundTripKey);
  else
  {
    KaDbXrecordPtr pRecord = records.fresh(kRoundTripKey);
    KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
    writeRoundTrip(pFiler.get(), *this);
    pFiler->push();
  }
  if (!older)
    return true;
  KaGiMaterialMap& diffuse = m_fileMaps[KaDbMaterial::kDiffuse];
  // Noted before the source is reset below, because the warning needs to know whether a texture
  // was lost. A generic diffuse texture does not count: it is already in its record and its map
  // says kFile.
  const bool diffuseTexture = diffuse.source() == KaGiMaterialMap::kProcedural && diffuse.texture();
  if (diffuse.source() == KaGiMaterialMap::kProcedural)
  {
    diffuse.setSource(KaGiMaterialMap::kFile);
    diffuse.setTexture(nullptr);
  }
  // A default material to compare with, so the warning appears only when a value that differs from
  // its default, or a diffuse texture, is left out.
  const KaDbMaterialImpl fresh;
  if (!roundTrip && pHost &&
      (diffuseTexture || m_translucence != fresh.m_translucence || m_selfIllumination != fresh.m_selfIllumination ||
       m_reflectivity != fresh.m_reflectivity || m_illuminationModel != fresh.m_illuminationModel ||
       m_channelFlags != fresh.m_channelFlags || m_mode != fresh.m_mode))
    pHost->warning(kaDbGetWarningName(m_id) + L": " + (diffuseTexture ? L"diffuse texture, " : L"") +
                   L"translucence, self-illumination, reflectivity, illumination model, channel flags and mode left "
                   L"out, " + form + L" keeps them only in a round-trip record and SAVEROUNDTRIP is off");
  return true;
}

// Reads the records in an order that lets later ones win: the round-trip chain sets each channel's
// source first, and a channel's texture record then overrides it. The chain is looked at only for
// files of 2004 or earlier.
void KaDbMaterialImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  KaDbDatabase* pDb = database();
  // The records stay where they are: the next save writes each anew in place or removes it, so their
  // handles stay those of the file.
  {
    Records records(pObject, false);
    if (!records.exists())
      return;
    if (version <= KaDb::kDHL_2004)
      if (KaDbXrecordPtr pRecord = records.get(kRoundTripKey); !pRecord.isNull())
      {
        bool whole = false;
        {
          KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
          whole = readRoundTrip(pFiler.get(), *this);
        }
        // A broken chain ends the loading here: the advanced, tiling and texture records are not
        // read, but the values taken before the break are kept.
        if (!whole)
        {
          showReadMaps(); // what the chain gave so far
          return;
        }
      }
    if (KaDbXrecordPtr pRecord = records.get(kAdvancedKey); !pRecord.isNull())
    {
      {
        KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
        readAdvanced(pFiler.get(), *this);
      }
    }
    for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
    {
      KaGiMaterialMap& map = m_fileMaps[channel];
      if (KaDbXrecordPtr pRecord = records.get(tileKey(channel)); !pRecord.isNull())
      {
        {
          KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
          readTiling(pFiler.get(), map.mapper());
        }
      }
      if (KaDbXrecordPtr pRecord = records.get(kChannelKeys[channel]); !pRecord.isNull())
      {
        KaGiMaterialTexturePtr pTexture;
        {
          KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pRecord.get(), pDb);
          pTexture = readChannel(pFiler.get());
        }
        if (pTexture)
        {
          // Undoes the replacement made on saving: the field read as kFile becomes kProcedural
          // again, with the texture from the record.
          map.setTexture(pTexture);
          map.setSource(KaGiMaterialMap::kProcedural);
        }
      }
    }
  }
  showReadMaps();
}

// The reverse of the copy at the start of each channel in decomposeObject. It has to follow the
// reading of the records, since later changes to m_fileMaps do not reach m_maps.
void KaDbMaterialImpl::showReadMaps()
{
  for (int channel = 0; channel < KaDbMaterial::kChannelCount; ++channel)
    m_maps[channel] = m_fileMaps[channel];
}
