#pragma once
// What every candidate serves: a scrape-sized text and one stream event.
#include <string>

inline std::string MetricsBody()
{
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "quenmark_sample_series_value{unit=\"press4\",n=\"" + std::to_string(i) + "\"} 123.4\n";
    return body;
}

inline std::string StreamEvent(long n)
{
    return "event: reading\ndata: {\"seq\":" + std::to_string(n) +
           ",\"dc_voltage\":512.3,\"dc_current\":41.2,\"hf_current\":12.8,\"output_setting\":63,"
           "\"frequency\":50.1,\"temperature1\":31.0,\"temperature2\":29.5}\n\n";
}
