// The portmapper and both daemons as real programs, started once for the whole test program
// that includes this file and stopped after its last test.
#ifndef DAEMONS_TESTS_BOTH_DAEMONS_HXX
#define DAEMONS_TESTS_BOTH_DAEMONS_HXX

#include "daemon_harness.hxx"
#include "qelportmap.h"
#include "velkview.h"

#include <gtest/gtest.h>

inline PortmapperGuard* pPortmapper = nullptr;
inline DaemonProcess* pEventd = nullptr;
inline DaemonProcess* pServicemapd = nullptr;

class BothDaemons : public ::testing::Environment
{
public:
    void SetUp() override
    {
        pPortmapper = new PortmapperGuard;
        ASSERT_TRUE(pPortmapper->Ok()) << "no portmapper answers and rpcbind -f did not start";
        pEventd = new DaemonProcess;
        ASSERT_TRUE(pEventd->Start(BinaryPath("eventd"), VELKVIEW, VELKVIEWVERS)) << pEventd->Stderr();
        pServicemapd = new DaemonProcess;
        ASSERT_TRUE(pServicemapd->Start(BinaryPath("servicemapd"), QELPORTMAP, QELPORTMAPVERSION))
            << pServicemapd->Stderr();
    }
    void TearDown() override
    {
        delete pServicemapd;
        delete pEventd;
        delete pPortmapper;
    }
};

inline const ::testing::Environment* const pBothDaemons =
    ::testing::AddGlobalTestEnvironment(new BothDaemons);

#endif
