/*
 * Turns each model notification into a Notice through note, which stores it and then calls the
 * listener if one is set. An invalidate carries no drawable and parent 0.
 */
#include "KaGsRecordingModel.h"

void KaGsRecordingModel::onModified(const KaGiDrawable* pModified, std::intptr_t parentId)
{
  note("modified", pModified, parentId);
}

void KaGsRecordingModel::onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId)
{
  note("modifiedGraphics", pModified, parentId);
}

void KaGsRecordingModel::onAdded(const KaGiDrawable* pAdded, std::intptr_t parentId)
{
  note("added", pAdded, parentId);
}

void KaGsRecordingModel::onErased(const KaGiDrawable* pErased, std::intptr_t parentId)
{
  note("erased", pErased, parentId);
}

void KaGsRecordingModel::onUnerased(const KaGiDrawable* pUnerased, std::intptr_t parentId)
{
  note("unerased", pUnerased, parentId);
}

void KaGsRecordingModel::invalidate()
{
  note("invalidate", nullptr, 0);
}

void KaGsRecordingModel::note(const char* kind, const KaGiDrawable* pDrawable, std::intptr_t parentId)
{
  m_notices.push_back({kind, pDrawable, parentId});
  // The notice is already in notices() here. The listener's reference points into that vector, so
  // it holds only until the vector grows or is cleared.
  if (m_listener)
    m_listener(m_notices.back());
}
