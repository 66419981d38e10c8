/*
 * Makes the three standard materials of a drawing and sets the current one. One entry point builds
 * the dictionary for a new drawing, the other fills the gaps in an existing one; both use
 * addMaterial, which names a material, colours it if asked and enters it under the same name.
 */
#include "KaDbDefaultMaterials.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbMaterial.h"
#include "KaDbUtils.h"
#include "KaError.h"

namespace
{
const wchar_t* const kDictionaryKey = L"ACAD_MATERIAL";
// The order matters: CMATERIAL is set from entry 0.
const wchar_t* const kNames[] = {L"ByLayer", L"ByBlock", L"Global"};

bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

KaDbDictionaryPtr openRoot(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  if (pRoot.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"named objects dictionary"));
  return pRoot;
}

KaDbObjectId addMaterial(KaDbDictionary* pDict, const wchar_t* name, bool grey)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  p->setName(KaString(name));
  if (grey)
  {
    KaGiMaterialColor diffuse, specular;
    KaGiMaterialMap diffuseMap, specularMap;
    double gloss = 0.0;
    // The setters take colour and map together, so the present maps and gloss are read first and
    // handed back unchanged.
    p->diffuse(diffuse, diffuseMap);
    p->specular(specular, specularMap, gloss);
    KaGiMaterialColor color;
    color.setMethod(KaGiMaterialColor::kInherit);
    color.setFactor(1.0);
    color.setColor(KaCmEntityColor(128, 128, 128));
    p->setDiffuse(color, diffuseMap);
    p->setSpecular(color, specularMap, gloss);
    p->setAmbient(color);
  }
  return pDict->setAt(KaString(name), p.get());
}
} // namespace

void kadbCreateDefMaterials(KaDbDatabase* pDb)
{
  KaDbDictionaryPtr pRoot = openRoot(pDb);
  KaDbDictionaryPtr pDict = KaDbDictionary::createObject();
  pRoot->setAt(KaString(kDictionaryKey), pDict.get());
  pRoot.release();
  const KaDbObjectId byLayer = addMaterial(pDict.get(), kNames[0], true);
  KaDbDatabaseFiling(pDb).header().setCMATERIAL(byLayer);
  addMaterial(pDict.get(), kNames[1], true);
  addMaterial(pDict.get(), kNames[2], true);
}

void kadbVerifyDefMaterials(KaDbDatabase* pDb)
{
  KaDbDictionaryPtr pDict = KaDbUtils::namedDictionaryForWrite(pDb, KaString(kDictionaryKey));
  KaDbObjectId byLayer;
  for (const wchar_t* name : kNames)
  {
    KaDbObjectId id = pDict->getAt(KaString(name));
    if (!isLive(id))
      id = addMaterial(pDict.get(), name, false);
    // Compares pointers, not text: name is copied from kNames, so this holds on the first pass
    // only.
    if (name == kNames[0])
      byLayer = id;
  }
  KaDbHeaderVariables& header = KaDbDatabaseFiling(pDb).header();
  if (!isLive(header.getCMATERIAL()))
    header.setCMATERIAL(byLayer);
}
