#include "web/WebFixture.h"

#include <cstdlib>

WebFixture::~WebFixture()
{
    web.reset();
    store.reset();
    alarms.reset();
}

bool WebFixture::StartWeb(const std::string& webKeys, bool withStore, const QByteArray& extra)
{
    const std::string keys = webKeys.empty() ? "Listen=127.0.0.1:0\n" : webKeys;
    Start("[Store]\nEnabled=" + QByteArray(withStore ? "1" : "0") + "\n[Web]\n" + QByteArray::fromStdString(keys) + extra);
    alarms.emplace(*core);
    if (withStore) {
        ReadingStoreOptions options;
        options.ownTimer = false;
        store = std::make_unique<ReadingStore>(*core, options);
    }
    web = WebPart::Start({*core, *alarms, store.get(), nullptr});
    return web != nullptr;
}

bool MakeCertificate(const std::string& folder)
{
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '"
                                + folder + "/key.pem' -out '" + folder + "/cert.pem' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string AlarmReport()
{
    std::string report = ExampleReport();
    report.replace(23, 2, "2F");
    return report;
}
