// Spelling and hyphenation through libverbo312 and the engine, each beside the library that
// backs it, on the same words in the same run: the words of a real running text (the GPL
// version 3 that Debian ships) and the distinct words of that text. Both sides are asked for
// the same work: SpellWord fetches suggestions for every wrong word it meets, so hunspell does
// too; the hyphenator lower-cases the word, honours the patterns' minimum lengths and gives the
// word with its breaks, so libhyphen does too. The ratios and their goals are printed at the end.
#include <lingu/spellcheck.hxx>

#include <benchmark/benchmark.h>
#include <hunspell/hunspell.h>
#include <hyphen.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* TEXT = "/usr/share/common-licenses/GPL-3";
const char* AFF = "/usr/share/hunspell/en_US.aff";
const char* DIC = "/usr/share/hunspell/en_US.dic";
const char* PATTERNS = "/usr/share/hyphen/hyph_en_US.dic";

const std::vector<std::string>& RunningText()
{
    static const std::vector<std::string> aWords = [] {
        std::ifstream aIn(TEXT);
        std::string aText((std::istreambuf_iterator<char>(aIn)), std::istreambuf_iterator<char>());
        std::vector<std::string> a;
        std::string aWord;
        for (char c : aText + " ")
        {
            if (std::isalpha(static_cast<unsigned char>(c)) || (c == '\'' && !aWord.empty()))
                aWord += c;
            else if (!aWord.empty())
            {
                while (!aWord.empty() && aWord.back() == '\'')
                    aWord.pop_back();
                if (!aWord.empty())
                    a.push_back(aWord);
                aWord.clear();
            }
        }
        if (a.empty())
            std::fprintf(stderr, "bench_lingu: no words in %s\n", TEXT);
        return a;
    }();
    return aWords;
}

const std::vector<std::string>& DistinctWords()
{
    static const std::vector<std::string> aWords = [] {
        std::set<std::string> aSeen;
        std::vector<std::string> a;
        for (const std::string& r : RunningText())
            if (aSeen.insert(r).second)
                a.push_back(r);
        return a;
    }();
    return aWords;
}

std::vector<std::string> Correct(const std::vector<std::string>& rWords)
{
    Hunhandle* pHandle = Hunspell_create(AFF, DIC);
    std::vector<std::string> a;
    for (const std::string& r : rWords)
        if (Hunspell_spell(pHandle, r.c_str()))
            a.push_back(r);
    Hunspell_destroy(pHandle);
    return a;
}

// The running text without the words hunspell rejects: the verdicts alone, with no
// suggestions on either side.
const std::vector<std::string>& CorrectRunningText()
{
    static const std::vector<std::string> aWords = Correct(RunningText());
    return aWords;
}

// The distinct words without those hunspell rejects: verdicts alone, and with 1185 words
// against a cache of 375 most of them are misses.
const std::vector<std::string>& CorrectDistinctWords()
{
    static const std::vector<std::string> aWords = Correct(DistinctWords());
    return aWords;
}

std::vector<String> AsStrings(const std::vector<std::string>& rWords)
{
    std::vector<String> a;
    for (const std::string& r : rWords)
        a.emplace_back(r.c_str());
    return a;
}

SpellCheck* MakeSpellCheck(benchmark::State& rState)
{
    auto* p = new SpellCheck(DirEntry(BENCH_LINGU_DATA), DirEntry(BENCH_LINGU_DATA));
    if (!p->SetActualLanguage(0x0409) || !p->NewLanguage(0x0409))
    {
        rState.SkipWithError("English cannot be opened through the engine");
        delete p;
        return nullptr;
    }
    return p;
}

// One pass over the words on each side; kept out of line so that a profiler can count the
// instructions of a pass apart from the setting up.
[[gnu::noinline]] void SpellCheckPass(SpellCheck& rSpell, const std::vector<String>& rWords)
{
    for (const String& r : rWords)
        benchmark::DoNotOptimize(rSpell.SpellWord(r, 1));
}

[[gnu::noinline]] void HunspellSpellPass(Hunhandle* pHandle, const std::vector<std::string>& rWords)
{
    for (const std::string& r : rWords)
        benchmark::DoNotOptimize(Hunspell_spell(pHandle, r.c_str()));
}

// The same work as SpellWord: a verdict, and suggestions for a wrong word.
[[gnu::noinline]] void HunspellSuggestPass(Hunhandle* pHandle, const std::vector<std::string>& rWords)
{
    for (const std::string& r : rWords)
        if (!Hunspell_spell(pHandle, r.c_str()))
        {
            char** ppList = nullptr;
            int n = Hunspell_suggest(pHandle, &ppList, r.c_str());
            benchmark::DoNotOptimize(n);
            Hunspell_free_list(pHandle, &ppList, n);
        }
}

[[gnu::noinline]] void HyphenatorPass(SpellCheck& rSpell, const std::vector<String>& rWords)
{
    for (const String& r : rWords)
    {
        benchmark::DoNotOptimize(rSpell.HyphenateWord(r, 2));
        benchmark::DoNotOptimize(rSpell.GetExpHyphenatedWord());
    }
}

// The same work as the hyphenator: the patterns are lower case, the minimum lengths are the
// patterns' own, and the answer is the word with its breaks.
[[gnu::noinline]] void LibhyphenPass(HyphenDict* pDict, const std::vector<std::string>& rWords)
{
    for (const std::string& r : rWords)
    {
        std::string aLower(r);
        for (char& c : aLower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int nLen = static_cast<int>(aLower.size());
        std::vector<char> aHyphens(aLower.size() + 5);
        std::vector<char> aOut(aLower.size() * 2 + 1);
        char** pRep = nullptr;
        int* pPos = nullptr;
        int* pCut = nullptr;
        benchmark::DoNotOptimize(hnj_hyphen_hyphenate3(pDict, aLower.c_str(), nLen, aHyphens.data(), aOut.data(),
                                                       &pRep, &pPos, &pCut, 0, 0, 0, 0));
        if (pRep)
        {
            for (int i = 0; i < nLen; ++i)
                std::free(pRep[i]);
            std::free(pRep);
            std::free(pPos);
            std::free(pCut);
        }
    }
}

// bFresh: every pass checks the words as a newly opened language would, so that nothing
// remembered from the pass before (the services' cache, the engine's suggestions) answers;
// within a pass all that the services and the engine remember is at work.
void SpellCheckWords(benchmark::State& rState, const std::vector<std::string>& rWords, bool bFresh)
{
    std::unique_ptr<SpellCheck> pSpell(MakeSpellCheck(rState));
    if (!pSpell)
        return;
    std::vector<String> aWords = AsStrings(rWords);
    for (auto _ : rState)
    {
        if (bFresh)
        {
            rState.PauseTiming();
            pSpell.reset();
            pSpell.reset(MakeSpellCheck(rState));
            rState.ResumeTiming();
            if (!pSpell)
                break;
        }
        SpellCheckPass(*pSpell, aWords);
    }
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(aWords.size()));
}

void HunspellWords(benchmark::State& rState, const std::vector<std::string>& rWords, bool bSuggest)
{
    Hunhandle* pHandle = Hunspell_create(AFF, DIC);
    for (auto _ : rState)
        if (bSuggest)
            HunspellSuggestPass(pHandle, rWords);
        else
            HunspellSpellPass(pHandle, rWords);
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(rWords.size()));
    Hunspell_destroy(pHandle);
}

void BM_SpellCheck_RunningText(benchmark::State& rState) { SpellCheckWords(rState, RunningText(), true); }
void BM_HunspellSuggest_RunningText(benchmark::State& rState) { HunspellWords(rState, RunningText(), true); }
void BM_SpellCheck_CorrectRunningText(benchmark::State& rState) { SpellCheckWords(rState, CorrectRunningText(), false); }
void BM_HunspellSpell_CorrectRunningText(benchmark::State& rState) { HunspellWords(rState, CorrectRunningText(), false); }
void BM_SpellCheck_DistinctWords(benchmark::State& rState) { SpellCheckWords(rState, DistinctWords(), true); }
void BM_HunspellSuggest_DistinctWords(benchmark::State& rState) { HunspellWords(rState, DistinctWords(), true); }
void BM_SpellCheck_CorrectDistinctWords(benchmark::State& rState) { SpellCheckWords(rState, CorrectDistinctWords(), false); }
void BM_HunspellSpell_CorrectDistinctWords(benchmark::State& rState) { HunspellWords(rState, CorrectDistinctWords(), false); }

void BM_Hyphenator_DistinctWords(benchmark::State& rState)
{
    std::unique_ptr<SpellCheck> pSpell(MakeSpellCheck(rState));
    if (!pSpell)
        return;
    std::vector<String> aWords = AsStrings(DistinctWords());
    for (auto _ : rState)
        HyphenatorPass(*pSpell, aWords);
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(aWords.size()));
}

void BM_Libhyphen_DistinctWords(benchmark::State& rState)
{
    HyphenDict* pDict = hnj_hyphen_load(PATTERNS);
    if (!pDict)
    {
        rState.SkipWithError("no hyphenation patterns");
        return;
    }
    for (auto _ : rState)
        LibhyphenPass(pDict, DistinctWords());
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(DistinctWords().size()));
    hnj_hyphen_free(pDict);
}

// Keeps every benchmark's rate so that the goals can be judged once all have run. With
// repetitions (this machine is shared: --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true) the median of each benchmark is judged.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& rRuns) override
    {
        for (const Run& r : rRuns)
        {
            auto it = r.counters.find("items_per_second");
            if (r.error_occurred || it == r.counters.end())
                continue;
            const std::string aName = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate)
            {
                if (r.aggregate_name == "median")
                    m_aMedians[aName] = it->second.value;
            }
            else
                m_aRates[aName] = it->second.value;
        }
        ConsoleReporter::ReportRuns(rRuns);
    }

    void TakeMedians()
    {
        for (const auto& r : m_aMedians)
            m_aRates[r.first] = r.second;
    }

    // nGoal > 0: ours must be at least nGoal times as fast; nGoal < 0: at most -nGoal times slower.
    void PrintRatio(const char* pWhat, const std::string& rOurs, const std::string& rPeer, double nGoal) const
    {
        auto itOurs = m_aRates.find(rOurs);
        auto itPeer = m_aRates.find(rPeer);
        if (itOurs == m_aRates.end() || itPeer == m_aRates.end() || itPeer->second <= 0 || itOurs->second <= 0)
        {
            std::printf("%-58s not measured\n", pWhat);
            return;
        }
        const double nFaster = itOurs->second / itPeer->second;
        if (nGoal > 0)
            std::printf("%-58s %5.2fx as fast   (goal: at least %.1fx)  %s\n", pWhat, nFaster, nGoal,
                        nFaster >= nGoal ? "met" : "NOT met");
        else
            std::printf("%-58s %5.2fx slower    (goal: at most %.1fx)   %s\n", pWhat, 1 / nFaster, -nGoal,
                        1 / nFaster <= -nGoal ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> m_aRates;
    std::map<std::string, double> m_aMedians;
};

// SpellWord's verdict beside hunspell's on every distinct word, before anything is timed: a
// ratio between the two means something only when they answer alike.
size_t CountDifferentVerdicts()
{
    std::unique_ptr<SpellCheck> pSpell(new SpellCheck(DirEntry(BENCH_LINGU_DATA), DirEntry(BENCH_LINGU_DATA)));
    if (!pSpell->SetActualLanguage(0x0409) || !pSpell->NewLanguage(0x0409))
        return DistinctWords().size();
    Hunhandle* pHandle = Hunspell_create(AFF, DIC);
    size_t nDifferent = 0;
    for (const std::string& r : DistinctWords())
    {
        bool bOurs = pSpell->SpellWord(String(r.c_str()), 1) == 0;
        bool bPeer = Hunspell_spell(pHandle, r.c_str()) != 0;
        if (bOurs != bPeer && ++nDifferent <= 5)
            std::fprintf(stderr, "bench_lingu: \"%s\" is %s to SpellWord and %s to hunspell\n", r.c_str(),
                         bOurs ? "right" : "wrong", bPeer ? "right" : "wrong");
    }
    Hunspell_destroy(pHandle);
    return nDifferent;
}

size_t CountWrong(const std::vector<std::string>& rWords)
{
    return rWords.size() - Correct(rWords).size();
}
}

BENCHMARK(BM_SpellCheck_RunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSuggest_RunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellCheck_CorrectRunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSpell_CorrectRunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellCheck_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSuggest_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellCheck_CorrectDistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSpell_CorrectDistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hyphenator_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libhyphen_DistinctWords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const size_t nDifferent = CountDifferentVerdicts();
    GoalReporter aReporter;
    benchmark::RunSpecifiedBenchmarks(&aReporter);
    benchmark::Shutdown();
    aReporter.TakeMedians();

    std::printf("\nWords: running text %zu tokens (%zu wrong), %zu distinct (%zu wrong).\n"
                "Hunspell is asked for suggestions for each wrong token, as SpellWord fetches them.\n"
                "SpellWord starts each pass over the running text and the distinct words with a newly\n"
                "opened language; over the correct words its cache stays from pass to pass.\n"
                "Libhyphen gets the lower-cased word, the patterns' minimum lengths and gives the word\n"
                "with its breaks, as the hyphenator does.\n\n",
                RunningText().size(), CountWrong(RunningText()), DistinctWords().size(),
                CountWrong(DistinctWords()));
    std::printf("SpellWord and hunspell differ on %zu of the %zu distinct words%s.\n\n", nDifferent,
                DistinctWords().size(), nDifferent ? ": the SpellWord ratios compare different work" : "");
    aReporter.PrintRatio("SpellWord, running text (cache at work)", "BM_SpellCheck_RunningText",
                         "BM_HunspellSuggest_RunningText", 1.5);
    aReporter.PrintRatio("SpellWord, running text, correct words only", "BM_SpellCheck_CorrectRunningText",
                         "BM_HunspellSpell_CorrectRunningText", 1.5);
    aReporter.PrintRatio("SpellWord, distinct words (cache misses)", "BM_SpellCheck_DistinctWords",
                         "BM_HunspellSuggest_DistinctWords", -1.2);
    aReporter.PrintRatio("SpellWord, distinct words, correct words only", "BM_SpellCheck_CorrectDistinctWords",
                         "BM_HunspellSpell_CorrectDistinctWords", -1.2);
    aReporter.PrintRatio("HyphenateWord and GetExpHyphenatedWord, distinct words", "BM_Hyphenator_DistinctWords",
                         "BM_Libhyphen_DistinctWords", -1.2);
    return 0;
}
