// Collecting 10,000 documents in 100 folders: the warm collection (every record of the
// information files reused) against a plain walk that lists and stats the same files, and
// the cold collection (no information files: every document read by the host) beside it.
// The goal: the warm collection takes at most twice the stat walk.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <docmgrhost.hxx>
#include <docresid.hxx>
#include <qel/app.hxx>
#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

namespace
{
namespace fs = std::filesystem;
constexpr int FOLDERS = 100;
constexpr int FILES = 100;

// The tree, the application and a manager whose default group searches the tree with its
// subfolders.
class Fixture
{
public:
    Fixture()
    {
        SetDisplayBackend(&aHeadless);
        DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
        pDll = std::make_unique<DocManagerDll>();
        std::string aTemplate = (fs::temp_directory_path() / "bench-docmgr-XXXXXX").string();
        if (!mkdtemp(aTemplate.data()))
            std::abort();
        aRoot = aTemplate;
        for (int f = 0; f < FOLDERS; f++)
        {
            std::string aFolder = aRoot + "/tree/folder" + std::to_string(f);
            fs::create_directories(aFolder);
            aFolders.push_back(aFolder);
            for (int i = 0; i < FILES; i++)
                std::ofstream(aFolder + "/document" + std::to_string(i) + ".txt") << "contents " << i;
        }
        pConfig = std::make_unique<Config>(String((aRoot + "/dmgdump.cfg").c_str()));
        pMgr = std::make_unique<DocMgrHost>(pConfig.get(), String((aRoot + "/tree/**").c_str()), true);
        pMgr->Init();
        if (pMgr->GetBrowser().GetRowCount() != FOLDERS * FILES)
        {
            std::fprintf(stderr, "bench_docmanager: collected %ld documents\n", pMgr->GetBrowser().GetRowCount());
            std::abort();
        }
    }
    ~Fixture()
    {
        pMgr.reset();
        pConfig.reset();
        fs::remove_all(aRoot);
        pDll.reset();
        SetDisplayBackend(nullptr);
    }

    void Collect() { pMgr->CollectFiles(); }
    void DropInfoFiles()
    {
        for (const std::string& rFolder : aFolders)
            ::unlink((rFolder + "/.dmginfo").c_str());
    }
    // Lists every folder of the tree and stats each of its files.
    size_t StatWalk() const
    {
        size_t nFiles = 0;
        std::vector<std::string> aPending = {aRoot + "/tree"};
        while (!aPending.empty())
        {
            std::string aFolder = aPending.back();
            aPending.pop_back();
            DIR* pDir = opendir(aFolder.c_str());
            if (!pDir)
                continue;
            while (dirent* pEntry = readdir(pDir))
            {
                if (pEntry->d_name[0] == '.')
                    continue;
                std::string aPath = aFolder + "/" + pEntry->d_name;
                struct stat aStat;
                if (stat(aPath.c_str(), &aStat) != 0)
                    continue;
                if (S_ISDIR(aStat.st_mode))
                    aPending.push_back(aPath);
                else
                    nFiles++;
            }
            closedir(pDir);
        }
        return nFiles;
    }

private:
    HeadlessBackend aHeadless;
    Application aApp;
    std::unique_ptr<DocManagerDll> pDll;
    std::string aRoot;
    std::vector<std::string> aFolders;
    std::unique_ptr<Config> pConfig;
    std::unique_ptr<DocMgrHost> pMgr;
};

Fixture& Tree()
{
    static Fixture aFixture;
    return aFixture;
}

void BM_StatWalk(benchmark::State& rState)
{
    for (auto _ : rState)
        benchmark::DoNotOptimize(Tree().StatWalk());
    rState.SetItemsProcessed(rState.iterations() * FOLDERS * FILES);
}
BENCHMARK(BM_StatWalk)->Unit(benchmark::kMillisecond);

void BM_WarmCollection(benchmark::State& rState)
{
    Tree().Collect();
    for (auto _ : rState)
        Tree().Collect();
    rState.SetItemsProcessed(rState.iterations() * FOLDERS * FILES);
}
BENCHMARK(BM_WarmCollection)->Unit(benchmark::kMillisecond);

void BM_ColdCollection(benchmark::State& rState)
{
    for (auto _ : rState)
    {
        rState.PauseTiming();
        Tree().DropInfoFiles();
        rState.ResumeTiming();
        Tree().Collect();
    }
    rState.SetItemsProcessed(rState.iterations() * FOLDERS * FILES);
}
BENCHMARK(BM_ColdCollection)->Unit(benchmark::kMillisecond);

double Seconds(const std::function<void()>& rRun)
{
    auto aStart = std::chrono::steady_clock::now();
    rRun();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count();
}

double MedianOf(std::vector<double> aTimes)
{
    std::sort(aTimes.begin(), aTimes.end());
    return aTimes[aTimes.size() / 2];
}

// The median of runs of a function, in seconds.
double Median(const std::function<void()>& rRun, int nRuns)
{
    std::vector<double> aTimes;
    for (int i = 0; i < nRuns; i++)
        aTimes.push_back(Seconds(rRun));
    return MedianOf(aTimes);
}

// The medians of runs of two functions taken in turns, in seconds: on a shared machine a
// change of load then meets both alike instead of only the one measured second.
std::pair<double, double> Medians(const std::function<void()>& rFirst, const std::function<void()>& rSecond,
                                  int nRuns)
{
    std::vector<double> aFirst, aSecond;
    for (int i = 0; i < nRuns; i++)
    {
        aFirst.push_back(Seconds(rFirst));
        aSecond.push_back(Seconds(rSecond));
    }
    return {MedianOf(aFirst), MedianOf(aSecond)};
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Tree().Collect();
    auto [fStat, fWarm] = Medians([] { Tree().StatWalk(); }, [] { Tree().Collect(); }, 15);
    double fCold = Median([] { Tree().DropInfoFiles(); Tree().Collect(); }, 5);
    std::printf("stat walk %.1f ms, warm collection %.1f ms, cold collection %.1f ms (medians)\n",
                fStat * 1e3, fWarm * 1e3, fCold * 1e3);
    std::printf("warm collection / stat walk: %.2f (goal: at most 2.00)\n", fWarm / fStat);
    std::printf("cold collection / warm collection: %.2f\n", fCold / fWarm);
    benchmark::Shutdown();
    return 0;
}
