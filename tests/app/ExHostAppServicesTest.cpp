#include "CConvertor.h"
#include "ExHostAppServices.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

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
  pMeter->start(L"loading");
  pMeter->setLimit(200);
  for (int i = 0; i < 6; ++i)
    pMeter->meterProgress();
  pMeter->stop();
  EXPECT_EQ(host.lines, (std::vector<KaString>{L"------- Started loading\n", L"Meter Limit: 200\n", L"Progress: 1.00%\n",
                                               L"Progress: 2.00%\n", L"Progress: 3.00%\n", L"------- Stopped\n"}));
  host.lines.clear();
  pMeter->setLimit(0);
  pMeter->meterProgress(); // no end known: nothing to print
  EXPECT_EQ(host.lines.size(), 1u);
}

TEST(HostServices, HeaderFilerAndMissingPatternManager)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  EXPECT_NE(convertor.key(), nullptr);
  EXPECT_EQ(convertor.key(), convertor.key());
  // The entity module that provides the class is not there.
  EXPECT_EQ(kaResultOf([&] { convertor.patternManager(); }), eKeyNotFound);
  convertor.uninit();
}
