#ifndef KA_GS_RECORDING_MODEL_H
#define KA_GS_RECORDING_MODEL_H

#include "KaGsModel.h"

#include <functional>
#include <string>
#include <vector>

// The model of the recording device: keeps every notice it is given, in order, so that a test can read
// what the drawing's helpers told it.
class KA_EXPORT KaGsRecordingModel : public KaGsModel
{
public:
  struct Notice
  {
    std::string kind; // "added", "modified", "modifiedGraphics", "erased", "unerased", "invalidate"
    const KaGiDrawable* pDrawable;
    std::intptr_t parentId;
  };

  // Models are told apart by the kind of device that made them.
  explicit KaGsRecordingModel(int deviceKind = 0) : m_deviceKind(deviceKind) {}
  int deviceKind() const { return m_deviceKind; }

  void onModified(const KaGiDrawable* pModified, std::intptr_t parentId) override;
  void onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId) override;
  void highlight(const KaGiPathNode&, bool, const KaGsView*) override { ++m_highlights; }
  void onAdded(const KaGiDrawable* pAdded, std::intptr_t parentId) override;
  void onErased(const KaGiDrawable* pErased, std::intptr_t parentId) override;
  void onUnerased(const KaGiDrawable* pUnerased, std::intptr_t parentId) override;
  void setOpenDrawableFn(OpenDrawableFn fn) override { m_openDrawable = fn; }
  void invalidate() override;
  void setEnableLightsInBlocks(bool enable) override { m_lightsInBlocks = enable; }
  bool isLightsInBlocksEnabled() const override { return m_lightsInBlocks; }
  void setRenderType(int renderType) override { m_renderType = renderType; }
  void setSelectable(bool selectable) override { m_selectable = selectable; }
  int renderType() const { return m_renderType; }
  bool isSelectable() const { return m_selectable; }

  const std::vector<Notice>& notices() const { return m_notices; }
  // Called with each notice as it comes.
  void setListener(std::function<void(const Notice&)> listener) { m_listener = std::move(listener); }
  void clearNotices() { m_notices.clear(); }
  OpenDrawableFn openDrawableFn() const { return m_openDrawable; }
  int highlights() const { return m_highlights; }

private:
  int m_deviceKind;
  std::vector<Notice> m_notices;
  OpenDrawableFn m_openDrawable = nullptr;
  bool m_lightsInBlocks = false;
  int m_highlights = 0;
  int m_renderType = 0;
  bool m_selectable = true;
  std::function<void(const Notice&)> m_listener;
  void note(const char* kind, const KaGiDrawable* pDrawable, std::intptr_t parentId);
};

#endif
