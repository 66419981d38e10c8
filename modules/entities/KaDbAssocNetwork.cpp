/*
 * Files an association network after the data of its action base: a version, the highest index, a
 * list of actions and a second list of plain ids, with one reader and writer for DWG and one for
 * DXF. Each writer gives the fields in the order its reader takes them, so the two must change
 * together. The class description joins the four routines into one step. On save, decomposeForSave
 * lets the action base change its version first and then fits the second list to the new form.
 */
#include "KaDbAssocNetwork.h"
#include "KaDbAssocNetworkImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbAssocNetworkImpl;

KaResult dwgIn(KaDbAssocNetwork* pNetwork, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pNetwork);
  // A version that is not accepted ends the read here, with the index and both lists still unread.
  if (kaAssocKnownVersion(pFiler, p->m_networkVersion, 0) != eOk)
    return eNotImplementedYet;
  p->m_maxActionIndex = pFiler->rdInt32();
  KaDbAssocListedId::dwgInList(pFiler, p->m_actions);
  // The count sizes the list and the loop overwrites each entry, so no id of an earlier read
  // remains; a count of 0 leaves the list empty.
  p->m_namedActions.resize(kaAssocDwgCount(pFiler));
  for (KaDbObjectId& id : p->m_namedActions)
    id = pFiler->rdSoftPointerId();
  return eOk;
}

void dwgOut(const KaDbAssocNetwork* pNetwork, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pNetwork);
  pFiler->wrInt32(p->m_networkVersion);
  pFiler->wrInt32(p->m_maxActionIndex);
  KaDbAssocListedId::dwgOutList(pFiler, p->m_actions);
  // The size goes first because the reader sizes its list by it before it takes the ids.
  pFiler->wrInt32(static_cast<KaInt32>(p->m_namedActions.size()));
  for (const KaDbObjectId& id : p->m_namedActions)
    pFiler->wrSoftPointerId(id);
}

KaResult dxfIn(KaDbAssocNetwork* pNetwork, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pNetwork);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocNetwork");
  p->m_networkVersion = in.version(90, 0);
  p->m_maxActionIndex = in.int32(90);
  KaDbAssocListedId::dxfInList(in, p->m_actions);
  in.ids(90, 330, p->m_namedActions);
  in.end();
  return eOk;
}

void dxfOut(const KaDbAssocNetwork* pNetwork, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pNetwork);
  pFiler->wrInt32(90, p->m_networkVersion);
  pFiler->wrInt32(90, p->m_maxActionIndex);
  KaDbAssocListedId::dxfOutList(pFiler, p->m_actions);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_namedActions.size()));
  for (const KaDbObjectId& id : p->m_namedActions)
    pFiler->wrObjectId(330, id);
}

// The actions listed again by a network of version 1, none by one of version 2 (the same drawing's 2000
// and 2018 files). A network whose second list says more keeps its form.
bool networkTakesForm(Impl* p, KaInt32 to)
{
  if (p->m_version == to)
    return true;
  std::vector<KaDbObjectId> actions;
  for (const KaDbAssocListedId& action : p->m_actions)
    actions.push_back(action.id);
  // The ids are compared in order. With actions A, B a second list A, B can be dropped, since it
  // is built again from the actions; A alone or B, A differs and would be lost.
  if (to == 2 && p->m_namedActions != actions)
    return false;
  // Going to version 1 appends the actions' ids to this list, so ids already in it would be mixed
  // with the copies.
  if (to == 1 && !p->m_namedActions.empty())
    return false;
  return true;
}
} // namespace

// After the action: version, highest action index, the actions (DWG: a flag for each, owned or not), then
// a second list of actions only named (soft; a file of 2000 gives the network's actions there again).
template <>
struct KaDbClassDescription<KaDbAssocNetwork>
{
  using Base = KaDbAssocAction;
  using Impl = KaDbAssocNetworkImpl;
  using ImplBase = KaDbAssocActionImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbAssocNetwork"),
                                            kaCustom<KaDbAssocNetwork>("network", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocNetwork, KaDbAssocAction, L"AcDbAssocNetwork", L"ACDBASSOCNETWORK",
                                   KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocNetwork::KaDbAssocNetwork() : KaDbAssocAction(new KaDbAssocNetworkImpl)
{
}

KaSmartPtr<KaDbObject> KaDbAssocNetwork::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                          bool& exchangeXData)
{
  Impl* p = Impl::getImpl(this);
  const KaInt32 to = kaAssocActionVersionFor(version);
  // In these cases the call goes straight to KaDbObject, past the action base, so neither the
  // action's version nor the second list is converted.
  if (version <= KaDb::kDHL_R12 || !networkTakesForm(p, to))
    return KaDbObject::decomposeForSave(version, replacementId, exchangeXData);
  // Taken before the base call, which may set m_version; afterwards the old value could not be
  // told.
  const KaInt32 from = p->m_version;
  KaSmartPtr<KaDbObject> pReplacement = KaDbAssocAction::decomposeForSave(version, replacementId, exchangeXData);
  // The list changes only if the base call really moved the version: to 2 empties it, to 1 fills
  // it from the actions. Saving again for the same form finds from equal to to, so the ids are not
  // appended twice.
  if (from != to && p->m_version == to)
  {
    if (to == 2)
      p->m_namedActions.clear();
    else
      for (const KaDbAssocListedId& action : p->m_actions)
        p->m_namedActions.push_back(action.id);
  }
  return pReplacement;
}

KaDbAssocNetworkImpl* KaDbAssocNetworkImpl::getImpl(const KaDbAssocNetwork* pObject)
{
  return static_cast<KaDbAssocNetworkImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocNetworkImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocNetwork>(this, pFiler, groupCode, pData);
}

// Gives the ids of the first list in filed order; those in m_namedActions are not added.
std::vector<KaDbObjectId> KaDbAssocNetwork::actions() const
{
  assertReadEnabled();
  std::vector<KaDbObjectId> ids;
  for (const KaDbAssocListedId& action : Impl::getImpl(this)->m_actions)
    ids.push_back(action.id);
  return ids;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocNetwork)
