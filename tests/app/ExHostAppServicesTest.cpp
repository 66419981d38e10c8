/*
 * Runs the console host and the converter's host services under gtest. A host that collects its
 * console output lets the progress meter's text be compared line by line. The second test takes
 * the key and the pattern manager from an initialised CConvertor and checks that asking again
 * gives the same object.
 */
#include "CConvertor.h"
#include "ExHostAppServices.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"
#include "../../modules/entities/KaHatchPatternManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class PrintingHost : public ExHostAppServices
{
public:
  std::vector<KaString> lines;

protected:
  void printConsole(const KaString& text) override { lines.push_back(text); }
};
} // namespace

TEST(HostServices, ConsoleMeterPrintsAStepOfMoreThanSevenTenthsOfAPerCent)
{
  KaStaticRxObject<PrintingHost> host;
  KaDbHostAppProgressMeter* pMeter = host.newProgressMeter();
  EXPECT_EQ(pMeter, host.newProgressMeter());
  host.releaseProgressMeter(pMeter);
  // The meter was released just above and is used on, so a release must leave it alive.
  pMeter->start(L"loading");
  pMeter->setLimit(200);
  // With a limit of 200 each step is 0.5%: the first call stays under the threshold, the second
  // reaches 1.00% and prints, so six calls give three lines.
  for (int i = 0; i < 6; ++i)
    pMeter->meterProgress();
  pMeter->stop();
  EXPECT_EQ(host.lines, (std::vector<KaString>{L"------- Started loading\n", L"Meter Limit: 200\n", L"Progress: 1.00%\n",
                                               L"Progress: 2.00%\n", L"Progress: 3.00%\n", L"------- Stopped\n"}));
  host.lines.clear();
  pMeter->setLimit(0);
  pMeter->meterProgress(); // no end known: nothing to print
  // The one line is the limit's own.
  EXPECT_EQ(host.lines.size(), 1u);
}

TEST(HostServices, HeaderFilerAndPatternManager)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  EXPECT_NE(convertor.key(), nullptr);
  EXPECT_EQ(convertor.key(), convertor.key());
  // Made once by class name from the entity module, with the host as its services.
  KaHatchPatternManager* pManager = convertor.patternManager();
  ASSERT_NE(pManager, nullptr);
  EXPECT_EQ(pManager, convertor.patternManager());
  EXPECT_EQ(pManager->applicationService(), &convertor);
  KaHatchPatternManager::Pattern lines;
  EXPECT_EQ(pManager->retrievePattern(KaHatchPatternManager::kPreDefined, L"ansi31", false, lines), eOk);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(pManager->retrievePattern(KaHatchPatternManager::kPreDefined, L"NO_SUCH", false, lines), eKeyNotFound);
  convertor.uninit();
}
