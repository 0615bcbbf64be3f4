// Spelling and hyphenation through libverbo312 and the engine, each beside the library that
// backs it, on the same words in the same run: the words of a real running text (the GPL
// version 3 that Debian ships) and the distinct words of that text. Goals: at least 1.5 times
// hunspell's rate on running text, at most 1.2 times slower on distinct words.
#include <lingu/spellcheck.hxx>

#include <benchmark/benchmark.h>
#include <hunspell/hunspell.h>
#include <hyphen.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The running text without the words hunspell rejects: the verdicts alone, with no
// suggestions on either side.
const std::vector<std::string>& CorrectRunningText()
{
    static const std::vector<std::string> aWords = [] {
        Hunhandle* pHandle = Hunspell_create(AFF, DIC);
        std::vector<std::string> a;
        for (const std::string& r : RunningText())
            if (Hunspell_spell(pHandle, r.c_str()))
                a.push_back(r);
        Hunspell_destroy(pHandle);
        return a;
    }();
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

void SpellCheckWords(benchmark::State& rState, const std::vector<std::string>& rWords)
{
    std::unique_ptr<SpellCheck> pSpell(MakeSpellCheck(rState));
    if (!pSpell)
        return;
    std::vector<String> aWords = AsStrings(rWords);
    for (auto _ : rState)
        for (const String& r : aWords)
            benchmark::DoNotOptimize(pSpell->SpellWord(r, 1));
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(aWords.size()));
}

void HunspellSpell(benchmark::State& rState, const std::vector<std::string>& rWords)
{
    Hunhandle* pHandle = Hunspell_create(AFF, DIC);
    for (auto _ : rState)
        for (const std::string& r : rWords)
            benchmark::DoNotOptimize(Hunspell_spell(pHandle, r.c_str()));
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(rWords.size()));
    Hunspell_destroy(pHandle);
}

// The same work as SpellWord: a verdict, and suggestions for a wrong word.
void HunspellWords(benchmark::State& rState, const std::vector<std::string>& rWords)
{
    Hunhandle* pHandle = Hunspell_create(AFF, DIC);
    for (auto _ : rState)
        for (const std::string& r : rWords)
            if (!Hunspell_spell(pHandle, r.c_str()))
            {
                char** ppList = nullptr;
                int n = Hunspell_suggest(pHandle, &ppList, r.c_str());
                benchmark::DoNotOptimize(n);
                Hunspell_free_list(pHandle, &ppList, n);
            }
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(rWords.size()));
    Hunspell_destroy(pHandle);
}

void BM_SpellCheck_RunningText(benchmark::State& rState) { SpellCheckWords(rState, RunningText()); }
void BM_HunspellSpell_RunningText(benchmark::State& rState) { HunspellSpell(rState, RunningText()); }
void BM_HunspellSuggest_RunningText(benchmark::State& rState) { HunspellWords(rState, RunningText()); }
void BM_SpellCheck_CorrectRunningText(benchmark::State& rState) { SpellCheckWords(rState, CorrectRunningText()); }
void BM_HunspellSpell_CorrectRunningText(benchmark::State& rState) { HunspellSpell(rState, CorrectRunningText()); }
void BM_SpellCheck_DistinctWords(benchmark::State& rState) { SpellCheckWords(rState, DistinctWords()); }
void BM_HunspellSuggest_DistinctWords(benchmark::State& rState) { HunspellWords(rState, DistinctWords()); }

void BM_Hyphenator_DistinctWords(benchmark::State& rState)
{
    std::unique_ptr<SpellCheck> pSpell(MakeSpellCheck(rState));
    if (!pSpell)
        return;
    std::vector<String> aWords = AsStrings(DistinctWords());
    for (auto _ : rState)
        for (const String& r : aWords)
        {
            benchmark::DoNotOptimize(pSpell->HyphenateWord(r, 2));
            benchmark::DoNotOptimize(pSpell->GetExpHyphenatedWord());
        }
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
    const std::vector<std::string>& rWords = DistinctWords();
    for (auto _ : rState)
        for (const std::string& r : rWords)
        {
            std::vector<char> aHyphens(r.size() + 5);
            std::vector<char> aOut(r.size() * 2 + 1);
            char** pRep = nullptr;
            int* pPos = nullptr;
            int* pCut = nullptr;
            benchmark::DoNotOptimize(hnj_hyphen_hyphenate2(pDict, r.c_str(), int(r.size()), aHyphens.data(),
                                                           aOut.data(), &pRep, &pPos, &pCut));
            if (pRep)
            {
                for (size_t i = 0; i < r.size(); ++i)
                    std::free(pRep[i]);
                std::free(pRep);
                std::free(pPos);
                std::free(pCut);
            }
        }
    rState.SetItemsProcessed(int64_t(rState.iterations()) * int64_t(rWords.size()));
    hnj_hyphen_free(pDict);
}
}

BENCHMARK(BM_SpellCheck_RunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSpell_RunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSuggest_RunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellCheck_CorrectRunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSpell_CorrectRunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellCheck_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSuggest_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hyphenator_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libhyphen_DistinctWords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
