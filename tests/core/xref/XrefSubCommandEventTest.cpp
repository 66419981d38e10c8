/*
 * Checks which notices the two event guards send over their lifetime: the constructor announces
 * the start, finalize the end, and a guard destroyed without finalize an abort. The fixture
 * registers one recorder with the event source, and the test compares the lines it noted.
 */
#include "KaCoreFixture.h"
#include "KaDbXrefAttachEvent.h"
#include "KaRxEventImpl.h"
#include "KaXrefNoticeRecorder.h"
#include "XrefSubCommandEvent.h"

#include <string>
#include <vector>

// The notices that pair the start of an external-reference operation with its end or abort.
namespace
{
using Listener = KaXrefNoticeRecorder;

class XrefEvents : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    kaEventSource()->addReactor(&m_listener);
  }
  void TearDown() override
  {
    // The source would otherwise keep a pointer to a destroyed member.
    kaEventSource()->removeReactor(&m_listener);
    KaCoreTest::TearDown();
  }
  Listener m_listener;
  KaDbObjectIdArray m_ids;
  KaStringArray m_names;
  KaStringArray m_paths;
};

TEST_F(XrefEvents, EachOperationEndsOnceAndAVetoStopsItBeforeItStarts)
{
  using Seen = std::vector<std::string>;
  {
    XrefSubCommandEvent event(nullptr, kXrefSubCommandUnload, m_ids, m_names, m_paths);
    event.finalize();
  }
  {
    XrefSubCommandEvent event(nullptr, kXrefSubCommandBind, m_ids, m_names, m_paths);
  }
  EXPECT_EQ(m_listener.seen, (Seen{"start 7", "end 7", "start 1", "aborted 1"}));
  m_listener.seen.clear();
  m_listener.veto = true;
  try
  {
    XrefSubCommandEvent event(nullptr, kXrefSubCommandLoad, m_ids, m_names, m_paths);
    ADD_FAILURE() << "not vetoed";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), 219);
  }
  // The vetoed start is noted too, and the abort comes although the constructor threw.
  EXPECT_EQ(m_listener.seen, (Seen{"start 0", "aborted 0"}));
  // The veto stays on from here; the recorder's attach notices do not read it.
  m_listener.seen.clear();
  {
    KaDbXrefAttachEvent attach(nullptr, KaString(L"a.dwg"), nullptr);
    attach.finalize();
  }
  {
    KaDbXrefAttachEvent attach(nullptr, KaString(L"a.dwg"), nullptr);
  }
  EXPECT_EQ(m_listener.seen, (Seen{"beginAttach", "otherAttach", "endAttach", "beginAttach", "abortAttach"}));
}
} // namespace
