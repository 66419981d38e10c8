/*
 * Holds undo steps for a test: a push copies the bytes out of the stream, a pop writes the newest
 * back and forgets it, and the iterator walks a snapshot of the options taken when it was created.
 */
#ifndef KA_TEST_UNDO_CONTROLLER_H
#define KA_TEST_UNDO_CONTROLLER_H

#include "KaDbUndoController.h"
#include "KaDbUndoControllerRecord.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <gtest/gtest.h>

#include <vector>

// A host undo controller of the tests: it keeps every finished step in memory, newest last.
class StepRecord : public KaDbUndoControllerRecord
{
public:
  explicit StepRecord(KaUInt32 option) : m_option(option) {}
  KaUInt32 blockingOption() const override { return m_option; }

private:
  KaUInt32 m_option;
};

class StepIterator : public KaRxIterator
{
public:
  explicit StepIterator(std::vector<KaRxObjectPtr> records) : m_records(std::move(records)) {}
  bool done() const override { return m_index >= m_records.size(); }
  // Steps first and tests after: with two records the first call gives true, the second false.
  bool next() override { return ++m_index < m_records.size(); }
  KaRxObjectPtr object() const override { return m_records[m_index]; }

private:
  std::vector<KaRxObjectPtr> m_records;
  std::size_t m_index = 0;
};

class StepStore : public KaDbUndoController
{
public:
  struct Step
  {
    std::vector<KaUInt8> bytes;
    KaUInt32 option;
  };
  void pushStep(KaStreamBuf* pStream, KaUInt64 nBytes, KaUInt32 option) override
  {
    // Thrown before the stream is read, so earlier steps stay untouched.
    if (m_failPush)
      throw KaError(eOutOfMemory);
    // Reading starts at the current position, so the stream must arrive rewound.
    EXPECT_EQ(pStream->tell(), 0u);
    Step step{std::vector<KaUInt8>(nBytes), option};
    pStream->getBytes(step.bytes.data(), static_cast<KaUInt32>(nBytes));
    m_steps.push_back(step);
  }
  bool hasSteps() const override { return !m_steps.empty(); }
  KaUInt32 popStep(KaStreamBuf* pStream) override
  {
    // Copied before pop_back destroys the element; the store must not be empty here.
    Step step = m_steps.back();
    m_steps.pop_back();
    pStream->putBytes(step.bytes.data(), static_cast<KaUInt32>(step.bytes.size()));
    return step.option;
  }
  KaRxIteratorPtr newStepIterator() const override
  {
    std::vector<KaRxObjectPtr> records;
    // Options pushed as 1, 2, 3 come out as 3, 2, 1.
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
      records.push_back(KaRxObjectImpl<StepRecord>::createObject(it->option));
    return KaRxObjectImpl<StepIterator>::createObject(std::move(records));
  }
  void clearSteps() override { m_steps.clear(); }

  std::vector<Step> m_steps;
  bool m_failPush = false;
};

#endif
