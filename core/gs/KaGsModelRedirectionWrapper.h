#ifndef KA_GS_MODEL_REDIRECTION_WRAPPER_H
#define KA_GS_MODEL_REDIRECTION_WRAPPER_H

#include "KaGsModel.h"

#include <functional>
#include <vector>

// A model that stands for several: every change goes to all of them in order, a yes-or-no question is
// true when any of them says so.
class KA_EXPORT KaGsModelRedirectionWrapper : public KaGsModel
{
public:
  using Models = std::function<std::vector<KaGsModel*>()>;

  explicit KaGsModelRedirectionWrapper(Models models) : m_models(std::move(models)) {}

  void onModified(const KaGiDrawable* pModified, std::intptr_t parentId) override;
  void onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId) override;
  void highlight(const KaGiPathNode& path, bool on, const KaGsView* pView) override;
  void onAdded(const KaGiDrawable* pAdded, std::intptr_t parentId) override;
  void onErased(const KaGiDrawable* pErased, std::intptr_t parentId) override;
  void onUnerased(const KaGiDrawable* pUnerased, std::intptr_t parentId) override;
  void setOpenDrawableFn(OpenDrawableFn fn) override;
  void invalidate() override;
  void setEnableLightsInBlocks(bool enable) override;
  bool isLightsInBlocksEnabled() const override;

private:
  template <class F>
  void forEach(F f) const
  {
    for (KaGsModel* pModel : m_models())
      if (pModel)
        f(pModel);
  }

  Models m_models;
};

#endif
