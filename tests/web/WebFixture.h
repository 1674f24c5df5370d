#pragma once
// A web part on a real monitor core in a temporary folder, with the alarm
// tracker and, when asked, a reading store written when the test says; the
// server listens on a free loopback port and the test talks to it over real
// sockets. Reports go through the core as bytes from the line would.
#include "alarms/AlarmTracker.h"
#include "monitor/CoreFixture.h"
#include "store/ReadingStore.h"
#include "web/HttpProbe.h"
#include "web/WebPart.h"

#include <memory>
#include <optional>
#include <string>

class WebFixture : public CoreFixture {
protected:
    ~WebFixture() override;

    // Starts the core with [Web] `web` (Listen=127.0.0.1:0 when empty) and
    // other sections `extra`, then the tracker, the store (with `store`) and
    // the web part; false when the web part did not start.
    bool StartWeb(const std::string& web = {}, bool store = false, const QByteArray& extra = {});
    void Feed(const std::string& report) { core->AssembleReceived(report); }
    // Writes what the store holds, as its tick would.
    void WriteStore() { store->Tick(core->NowMilliseconds()); }
    std::string Get(const std::string& path, const std::string& headers = {}) const
    {
        return HttpGet(web->port(), path, headers);
    }

    std::optional<AlarmTracker> alarms;
    std::unique_ptr<ReadingStore> store;
    std::unique_ptr<WebPart> web;
};

// The example report with the ALARM lamp lit (status 1 is 0xF2; each
// status byte travels low nibble first).
std::string AlarmReport();

// A self-signed certificate for 127.0.0.1 and its key, made by openssl in
// `folder` as cert.pem and key.pem; false when openssl failed.
bool MakeCertificate(const std::string& folder);
