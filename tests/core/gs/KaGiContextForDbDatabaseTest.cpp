// The drawing context of a database answers from the bound drawing and its host, live, and falls
// back to the default context when unbound or after the drawing is gone.
#include "KaCoreFixture.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbMaterial.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGiTextStyle.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <functional>

namespace
{
// Binds a drawing context to a database and checks that its answers are read from the drawing's
// header variables and its host when the question is put. The fixture gives each test a host, a
// bare drawing and a context that is still unbound, so a test that needs the drawing calls
// setDatabase() first. The second argument of that call decides whether the context watches the
// database and so unbinds itself when the database goes. An unbound context answers as
// KaGiDefaultContext does or gives null and zero. Flags, look-ups by handle or name and the client
// view info have tests of their own.
class HostApp : public KaDbHostAppServices
{
public:
  // Counting does nothing because the hosts here are members or locals: their scope ends them, and
  // a release that deleted them would free memory that is not on the heap.
  void addRef() override {}
  void release() override {}
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

// Binding is left to the tests, since whether to watch the database is part of what they try out.
class GiContextForDatabase : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false);
    // The material dictionary hangs off the named objects, which a bare drawing lacks.
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    m_pContext = KaGiContextForDbDatabase::createObject();
  }
  void TearDown() override
  {
    // The context goes first because a test may leave it bound to the drawing and watching it.
    m_pContext.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }


  // Declared before the drawing and the context, so it is destroyed after them.
  HostApp m_host;
  KaDbDatabasePtr m_pDb;
  KaGiContextForDbDatabasePtr m_pContext;
};

// One variable to change, the question that should show the change, and the answer. Answers are
// doubles so that flags, counts and scales fit one table.
struct LiveCase
{
  const char* name;
  // Gets both the drawing and the host, because a variable belongs to one or the other. A row uses
  // the one it needs, or neither.
  std::function<void(KaDbDatabase*, KaDbHostAppServices*)> change;
  std::function<double(const KaGiContextForDbDatabase*)> ask;
  double expected;
};
} // namespace

TEST_F(GiContextForDatabase, AnswersFromHeaderAndHostVariablesAtTheMomentOfTheQuestion)
{
  // Bound once, before any row changes a variable. A context that copied the values on binding
  // would fail in the loop.
  m_pContext->setDatabase(m_pDb.get(), true);
  // The fading type picks the host variable: 0 is LAYLOCKFADECTL, 1 is XDWGFADECTL and 2 is
  // XFADECTL, while type 5 gives 0. A negative LAYLOCKFADECTL also gives 0, so -90 must replace
  // the 70 of the row before it.
  const LiveCase cases[] = {
      {"ISOLINES", [](KaDbDatabase* p, KaDbHostAppServices*) { p->setISOLINES(12); },
       [](const KaGiContextForDbDatabase* c) { return double(c->numberOfIsolines()); }, 12},
      {"LTSCALE", [](KaDbDatabase* p, KaDbHostAppServices*) { p->setLTSCALE(2.5); },
       [](const KaGiContextForDbDatabase* c) { return c->commonLinetypeScale(); }, 2.5},
      {"QTEXTMODE", [](KaDbDatabase* p, KaDbHostAppServices*) { p->setQTEXTMODE(true); },
       [](const KaGiContextForDbDatabase* c) { return double(c->quickTextMode()); }, 1},
      {"TEXTQLTY", [](KaDbDatabase* p, KaDbHostAppServices*) { p->setTEXTQLTY(80); },
       [](const KaGiContextForDbDatabase* c) { return double(c->textQuality()); }, 80},
      {"FILLMODE", [](KaDbDatabase* p, KaDbHostAppServices*) { p->setFILLMODE(false); },
       [](const KaGiContextForDbDatabase* c) { return double(c->fillMode()); }, 0},
      {"XREFOVERRIDE", [](KaDbDatabase* p, KaDbHostAppServices*) { p->setXREFOVERRIDE(1); },
       [](const KaGiContextForDbDatabase* c) { return double(c->xrefPropertiesOverride()); }, 1},
      {"LWDEFAULT", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setLWDEFAULT(KaDb::LineWeight(50)); },
       [](const KaGiContextForDbDatabase* c) { return double(c->defaultLineWeight()); }, 50},
      {"TEXTFILL", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setTEXTFILL(false); },
       [](const KaGiContextForDbDatabase* c) { return double(c->fillTtf()); }, 0},
      {"IMAGEHLT", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setIMAGEHLT(2); },
       [](const KaGiContextForDbDatabase* c) { return double(c->imageSelectionBehavior()); }, 2},
      {"LAYLOCKFADECTL", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setLAYLOCKFADECTL(70); },
       [](const KaGiContextForDbDatabase* c) { return double(c->fadingIntensityPercentage(0)); }, 70},
      {"LAYLOCKFADECTL negative", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setLAYLOCKFADECTL(-90); },
       [](const KaGiContextForDbDatabase* c) { return double(c->fadingIntensityPercentage(0)); }, 0},
      {"XDWGFADECTL", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setXDWGFADECTL(30); },
       [](const KaGiContextForDbDatabase* c) { return double(c->fadingIntensityPercentage(1)); }, 30},
      {"XFADECTL", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setXFADECTL(20); },
       [](const KaGiContextForDbDatabase* c) { return double(c->fadingIntensityPercentage(2)); }, 20},
      {"fading type 5", [](KaDbDatabase*, KaDbHostAppServices*) {},
       [](const KaGiContextForDbDatabase* c) { return double(c->fadingIntensityPercentage(5)); }, 0},
      {"LINESMOOTHING", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setLINESMOOTHING(1); },
       [](const KaGiContextForDbDatabase* c) { return double(c->antiAliasingMode()); }, 1},
      {"LTGAPSELECTION", [](KaDbDatabase*, KaDbHostAppServices* h) { h->setLTGAPSELECTION(true); },
       [](const KaGiContextForDbDatabase* c) { return double(c->linetypeGapsSelection()); }, 1},
      {"no plot style table", [](KaDbDatabase*, KaDbHostAppServices*) {},
       [](const KaGiContextForDbDatabase* c) { return double(c->plotStyleType()); }, 0},
  };
  for (const LiveCase& c : cases)
  {
    // Changes pile up from row to row, as the drawing and the host are not reset. A new row must
    // not count on default values.
    c.change(m_pDb.get(), &m_host);
    // Exact comparison is fine here: 2.5 and the small whole numbers have exact doubles.
    EXPECT_EQ(c.ask(m_pContext.get()), c.expected) << c.name;
  }
}

TEST_F(GiContextForDatabase, UnboundAnswersAreTheDefaultsAndNullLookups)
{
  // An untouched default context supplies the expected values, so the test does not depend on what
  // the defaults are.
  const KaStaticRxObject<KaGiDefaultContext> base;
  KaGiContextForDbDatabase* p = m_pContext.get();
  // When bound, these three types are read from the host. Without a database there is no host to
  // ask, and the answer is 0.
  for (int type : {0, 1, 2})
    EXPECT_EQ(p->fadingIntensityPercentage(type), 0u) << type;
  EXPECT_EQ(p->antiAliasingMode(), 0u);
  EXPECT_FALSE(p->xrefPropertiesOverride());
  EXPECT_FALSE(p->linetypeGapsSelection());
  EXPECT_EQ(p->getStubByID(1), nullptr);
  // Global is a name that a bound drawing does find, so the null here comes from the missing
  // binding and not from the name.
  EXPECT_EQ(p->getStubByMatName(nullptr, L"Global"), nullptr);
  EXPECT_EQ(p->getStubByMaterialId(nullptr, 0x10), nullptr);
  EXPECT_EQ(p->numberOfIsolines(), base.numberOfIsolines());
  EXPECT_EQ(p->commonLinetypeScale(), base.commonLinetypeScale());
  EXPECT_EQ(p->defaultLineWeight(), base.defaultLineWeight());
  EXPECT_EQ(p->textQuality(), base.textQuality());
  EXPECT_EQ(p->displaySilhouettes(), base.displaySilhouettes());
  EXPECT_EQ(p->database(), nullptr);
}

TEST_F(GiContextForDatabase, BindingWatchesOnlyWhenAskedAndUnbindsFromTheWatchedOneOnly)
{
  // Declared before its database so that the host outlives it.
  HostApp otherHost;
  KaDbDatabasePtr pOther = otherHost.createDatabase(false);
  m_pContext->setDatabase(m_pDb.get(), true);
  EXPECT_TRUE(m_pContext->isWatchingDatabase());
  // Moves from a watched database to an unwatched one, which also has to end the watch on the
  // first.
  m_pContext->setDatabase(pOther.get(), false);
  EXPECT_FALSE(m_pContext->isWatchingDatabase());
  EXPECT_EQ(m_pContext->getDatabase(), pOther.get());
  // The unwatched database going away must not be followed: unbind before it goes.
  m_pContext->setDatabase(nullptr, true);
  // The watching state is the one last asked for, even though no database is bound now.
  EXPECT_TRUE(m_pContext->isWatchingDatabase());
  EXPECT_EQ(m_pContext->getDatabase(), nullptr);
  // Rebinding the first one watched again works: its reactor was removed, not left twice.
  m_pContext->setDatabase(m_pDb.get(), true);
  // Changed after the rebinding, so the 9 read below shows that the context is live on this
  // drawing again.
  m_pDb->setISOLINES(9);
  EXPECT_EQ(m_pContext->numberOfIsolines(), 9u);
}

TEST_F(GiContextForDatabase, AWatchedDatabaseThatGoesLeavesTheContextUnbound)
{
  HostApp otherHost;
  KaDbDatabasePtr pGone = otherHost.createDatabase(false);
  // Set before binding, so the 30 read below can only come from this drawing.
  pGone->setISOLINES(30);
  m_pContext->setDatabase(pGone.get(), true);
  EXPECT_EQ(m_pContext->numberOfIsolines(), 30u);
  // Drops the last reference, so the database is destroyed here. The context does not keep it
  // alive and learns of the end through the watch.
  pGone.release();
  EXPECT_EQ(m_pContext->getDatabase(), nullptr);
  EXPECT_EQ(m_pContext->numberOfIsolines(), KaStaticRxObject<KaGiDefaultContext>().numberOfIsolines());
  // Fading is a host variable reached through the drawing, so this answer must fall back as well.
  EXPECT_EQ(m_pContext->fadingIntensityPercentage(0), 0u);
}

TEST_F(GiContextForDatabase, FlagsSetAndClearExactlyTheirBit)
{
  KaGiContextForDbDatabase* p = m_pContext.get();
  // Starting from 0 makes the sum below exactly the bits that the twelve calls set.
  EXPECT_EQ(p->flags(), 0u);
  p->setPlotGeneration(true);
  p->enableGsModel(true);
  p->setZeroTextNormals(true);
  p->disableLayoutHelperLinkReactors(true);
  p->setTtfPolyDrawMode(true);
  p->enableContextualColorsManagement(true);
  p->enableKeepPSLayoutHelperView(true);
  p->setErasePSLayoutHelperView(true);
  p->enableConstantModelSpaceLineweights(true);
  p->setForceDisplaySilhouettes(true);
  p->setUseTtfTriangleCache(true);
  p->setViewportGeomCSCompatibility(true);
  // Twelve bits for twelve calls: bits 0 to 4 and 6 to 12. Bit 5 (0x20) belongs to none of them
  // and stays clear.
  EXPECT_EQ(p->flags(), 0x1fdfu);
  p->setZeroTextNormals(false);
  // 0x1fdf less 0x1fdb is 4, so one bit was cleared and the rest were left alone.
  EXPECT_EQ(p->flags(), 0x1fdbu);
  // These two answers stay false with the flags above on.
  EXPECT_FALSE(p->customViewportGeometryCS(1));
  EXPECT_FALSE(p->forceSortents());

  const struct
  {
    std::uint32_t set;
    std::uint32_t answered;
  } modes[] = {{1, 1}, {2, 2}, {3, 0}, {0, 0}};
  for (const auto& m : modes)
  {
    // Mode 2 is set first so that anything left over would show. After 2, setting 1 answers 1, so
    // the modes replace each other and are not merged; 3 is out of range and answers 0, not the
    // earlier 2.
    p->setHatchAsPolygon(2);
    p->setHatchAsPolygon(m.set);
    EXPECT_EQ(p->hatchAsPolygon(), m.answered) << m.set;
  }
}

TEST_F(GiContextForDatabase, SilhouettesFollowDispsilhAndAreDrawnOnlyWhenForcedOrPlotting)
{
  m_pContext->setDatabase(m_pDb.get(), true);
  m_pDb->setDISPSILH(true);
  // DISPSILH gives 2, and being drawn adds 1: hence 2 on its own and 3 when plotting or forced.
  EXPECT_EQ(m_pContext->displaySilhouettes(), 2);
  m_pContext->setPlotGeneration(true);
  EXPECT_EQ(m_pContext->displaySilhouettes(), 3);
  // Plotting is switched off again so that the 3 below is due to the force flag alone.
  m_pContext->setPlotGeneration(false);
  m_pContext->setForceDisplaySilhouettes(true);
  EXPECT_EQ(m_pContext->displaySilhouettes(), 3);
  m_pDb->setDISPSILH(false);
  // Still forced, yet the answer is 0 and not 1: the added 1 needs DISPSILH.
  EXPECT_EQ(m_pContext->displaySilhouettes(), 0);
}

TEST_F(GiContextForDatabase, LooksUpObjectsMaterialsAndTheStandardTextStyle)
{
  m_pContext->setDatabase(m_pDb.get(), true);
  // With true the material dictionary is made when the drawing has none, as is the case for this
  // bare one.
  KaDbObjectId global = KaDbDictionary::cast(m_pDb->getMaterialDictionaryId(true).openObject().get())->getAt(L"Global");
  ASSERT_FALSE(global.isNull());
  // A null database argument is no obstacle: the context looks in the drawing it is bound to.
  EXPECT_EQ(m_pContext->getStubByMatName(nullptr, L"Global"), static_cast<KaDbStub*>(global));
  EXPECT_EQ(m_pContext->getStubByMatName(m_pDb.get(), L"NoSuchMaterial"), nullptr);
  // The same material is now looked up by the number of its handle, which must lead to the same
  // stub as its name.
  const std::uint64_t handle = KaUInt64(global.getHandle());
  EXPECT_EQ(m_pContext->getStubByID(handle), static_cast<KaDbStub*>(global));
  EXPECT_EQ(m_pContext->getStubByMaterialId(nullptr, handle), static_cast<KaDbStub*>(global));
  // A handle of an object that is no material gives nothing.
  const std::uint64_t dictionary = KaUInt64(m_pDb->getNamedObjectsDictionaryId().getHandle());
  // The handle does lead to an object, so the null on the next line is due to the object's type
  // and not to a bad handle.
  EXPECT_NE(m_pContext->getStubByID(dictionary), nullptr);
  EXPECT_EQ(m_pContext->getStubByMaterialId(nullptr, dictionary), nullptr);
  EXPECT_EQ(m_pContext->getStubByMaterialId(nullptr, 0), nullptr);

  KaRxObjectPtr pDrawable = m_pContext->openDrawable(global);
  EXPECT_FALSE(KaDbMaterial::cast(pDrawable.get()).isNull());
  // A null id gives a null drawable and does not throw.
  EXPECT_TRUE(m_pContext->openDrawable(nullptr).isNull());
  // No filtering is asked for: the function id is 0 and the filter itself answers false.
  EXPECT_EQ(m_pContext->drawableFilterFunctionId(global), 0u);
  EXPECT_FALSE(m_pContext->drawableFilterFunction(0, global, 0));
  EXPECT_EQ(m_pContext->circleZoomPercent(global), 100u);

  // Without a standard style the style is left as it was.
  KaGiTextStyle style(L"kept.shx", L"");
  m_pContext->getDefaultTextStyle(style);
  EXPECT_EQ(style.getFont(), KaString(L"kept.shx"));
}

TEST_F(GiContextForDatabase, ClientViewInfoNamesTheViewportAndAsksForContextualColoursOnlyWhenManaged)
{
  m_pContext->setDatabase(m_pDb.get(), true);
  // Any object id will do, as the test only checks that it arrives in the info; the named objects
  // dictionary is at hand.
  const KaDbObjectId viewport = m_pDb->getNamedObjectsDictionaryId();
  KaGsClientViewInfo info;
  int window = 0;
  // A pointer that is not null, so that the reset to null can be seen.
  info.pWindow = &window;
  m_pContext->fillGsClientViewInfo(viewport, info);
  EXPECT_EQ(KaDbObjectId(info.viewportObjectId), viewport);
  EXPECT_EQ(info.pWindow, nullptr);
  EXPECT_TRUE(info.contextualColors.isNull());
  // The graphics library's colours class is not registered here.
  m_pContext->enableContextualColorsManagement(true);
  // The flag alone makes the difference: the same call with the same info now needs the class and
  // fails without it.
  EXPECT_EQ(kaResultOf([&] { m_pContext->fillGsClientViewInfo(viewport, info); }), eNotInitializedYet);
}
