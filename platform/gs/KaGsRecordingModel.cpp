#include "KaGsRecordingModel.h"

void KaGsRecordingModel::onModified(const KaGiDrawable* pModified, std::intptr_t parentId)
{
  m_notices.push_back({"modified", pModified, parentId});
}

void KaGsRecordingModel::onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId)
{
  m_notices.push_back({"modifiedGraphics", pModified, parentId});
}

void KaGsRecordingModel::onAdded(const KaGiDrawable* pAdded, std::intptr_t parentId)
{
  m_notices.push_back({"added", pAdded, parentId});
}

void KaGsRecordingModel::onErased(const KaGiDrawable* pErased, std::intptr_t parentId)
{
  m_notices.push_back({"erased", pErased, parentId});
}

void KaGsRecordingModel::onUnerased(const KaGiDrawable* pUnerased, std::intptr_t parentId)
{
  m_notices.push_back({"unerased", pUnerased, parentId});
}

void KaGsRecordingModel::invalidate()
{
  m_notices.push_back({"invalidate", nullptr, 0});
}
