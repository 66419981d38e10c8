/*
 * Passes model calls on to the models that m_models returns at the moment of the call, skipping
 * null entries; an empty list makes a call do nothing. The wrapper remembers no setting, so a
 * model that joins the list later does not receive what was passed on before, such as the open
 * function or the lights setting.
 */
#include "KaGsModelRedirectionWrapper.h"

void KaGsModelRedirectionWrapper::onModified(const KaGiDrawable* pModified, std::intptr_t parentId)
{
  forEach([&](KaGsModel* p) { p->onModified(pModified, parentId); });
}

void KaGsModelRedirectionWrapper::onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId)
{
  forEach([&](KaGsModel* p) { p->onModifiedGraphics(pModified, parentId); });
}

void KaGsModelRedirectionWrapper::highlight(const KaGiPathNode& path, bool on, const KaGsView* pView)
{
  forEach([&](KaGsModel* p) { p->highlight(path, on, pView); });
}

void KaGsModelRedirectionWrapper::onAdded(const KaGiDrawable* pAdded, std::intptr_t parentId)
{
  forEach([&](KaGsModel* p) { p->onAdded(pAdded, parentId); });
}

void KaGsModelRedirectionWrapper::onErased(const KaGiDrawable* pErased, std::intptr_t parentId)
{
  forEach([&](KaGsModel* p) { p->onErased(pErased, parentId); });
}

void KaGsModelRedirectionWrapper::onUnerased(const KaGiDrawable* pUnerased, std::intptr_t parentId)
{
  forEach([&](KaGsModel* p) { p->onUnerased(pUnerased, parentId); });
}

void KaGsModelRedirectionWrapper::setOpenDrawableFn(OpenDrawableFn fn)
{
  forEach([&](KaGsModel* p) { p->setOpenDrawableFn(fn); });
}

void KaGsModelRedirectionWrapper::invalidate()
{
  forEach([](KaGsModel* p) { p->invalidate(); });
}

void KaGsModelRedirectionWrapper::setEnableLightsInBlocks(bool enable)
{
  forEach([&](KaGsModel* p) { p->setEnableLightsInBlocks(enable); });
}

bool KaGsModelRedirectionWrapper::isLightsInBlocksEnabled() const
{
  bool any = false;
  // The model is asked before the earlier answer is looked at, so the query reaches each one even
  // after a yes. With no models the answer is false.
  forEach([&](KaGsModel* p) { any = p->isLightsInBlocksEnabled() || any; });
  return any;
}
