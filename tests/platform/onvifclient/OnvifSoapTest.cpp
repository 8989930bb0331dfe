// The shared SOAP layer: HTTP framing with its limits, envelopes and faults by local name,
// the UsernameToken digest, times and zones, Digest parameters and discovery matches.
#include "OnvifSoap.h"

#include <gtest/gtest.h>

#include <string>

using namespace onvif;

namespace {

// Feeds the bytes in pieces of `step` and then ends the connection.
HttpParser::State Feed(HttpParser& parser, const std::string& bytes, size_t step)
{
    size_t at = 0;
    while (at < bytes.size() && parser.CurrentState() == HttpParser::kNeedMore) {
        size_t used = 0;
        parser.Feed(bytes.data() + at, std::min(step, bytes.size() - at), used);
        at += used;
    }
    return parser.Finish();
}

TEST(OnvifHttp, ResponsesAreFramedByLengthChunksOrClose)
{
    struct Case {
        const char* name;
        std::string bytes;
        HttpParser::State state;
        std::string body;
    };
    const std::string big(kMaxMessageBytes + 1, 'x');
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello--next", HttpParser::kDone, "hello"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nhel\r\n2\r\nlo\r\n0\r\nT: 1\r\n\r\n",
         HttpParser::kDone, "hello"},
        {"until close", "HTTP/1.0 500 Oops\r\n\r\nbody", HttpParser::kDone, "body"},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", HttpParser::kError, ""},
        {"too long", "HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n", HttpParser::kError, ""},
        {"chunks too long", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n", HttpParser::kError, ""},
        {"endless close body", "HTTP/1.1 200 OK\r\n\r\n" + big, HttpParser::kError, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", HttpParser::kError, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", HttpParser::kError, ""},
        {"no status", "HTTP/1.1 OK\r\n\r\n", HttpParser::kError, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", HttpParser::kError, ""},
        {"endless head", "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxHeadBytes, 'a'), HttpParser::kError, ""},
    };
    for (const Case& c : cases) {
        for (size_t step : {size_t(1), size_t(7), size_t(1 << 20)}) {
            SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << step);
            HttpParser parser(false);
            EXPECT_EQ(Feed(parser, c.bytes, step), c.state) << parser.Error();
            if (c.state == HttpParser::kDone) {
                EXPECT_EQ(parser.body, c.body);
            }
        }
    }
}

TEST(OnvifHttp, RequestsTellMethodTargetAndHeaders)
{
    HttpParser parser(true);
    const std::string request = "POST /onvif/device_service HTTP/1.1\r\nHost: x\r\nAuthorization: Digest a=\"b\"\r\n"
                                "Content-Length: 2\r\n\r\nok";
    EXPECT_EQ(Feed(parser, request, 3), HttpParser::kDone);
    EXPECT_EQ(parser.method, "POST");
    EXPECT_EQ(parser.target, "/onvif/device_service");
    EXPECT_EQ(parser.Header("authorization"), "Digest a=\"b\"");
    EXPECT_EQ(parser.body, "ok");
}

TEST(OnvifSoap, EnvelopesAndFaultsAreReadByLocalName)
{
    const std::string fault =
        "<?xml version='1.0'?><env:Envelope xmlns:env='http://www.w3.org/2003/05/soap-envelope' "
        "xmlns:x='http://www.onvif.org/ver10/error'><env:Body><env:Fault><env:Code><env:Value>env:Sender</env:Value>"
        "<env:Subcode><env:Value>x:NotAuthorized</env:Value></env:Subcode></env:Code><env:Reason>"
        "<env:Text xml:lang='en'>Sender not Authorized</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>";
    Envelope parsed;
    ASSERT_TRUE(ParseEnvelope(fault.data(), fault.size(), parsed));
    EXPECT_TRUE(parsed.fault);
    EXPECT_TRUE(FaultIs(parsed, "NotAuthorized"));
    EXPECT_EQ(parsed.faultReason, "Sender not Authorized");

    // Our own envelope reads back; an answer without prefixes as well.
    const std::string ours = BuildEnvelope("",
                                           "<tds:GetDeviceInformationResponse><tds:Model>m &amp; n</tds:Model>"
                                           "</tds:GetDeviceInformationResponse>");
    Envelope back;
    ASSERT_TRUE(ParseEnvelope(ours.data(), ours.size(), back));
    EXPECT_FALSE(back.fault);
    EXPECT_EQ(Text(Find(back.payload, "Model")), "m & n");

    // Nested subcodes: the innermost names the fault.
    const std::string nested =
        BuildEnvelope("", BuildFault("s:Sender", "ter:InvalidArgVal ter:NoProfile", "No profile"));
    Envelope inner;
    ASSERT_TRUE(ParseEnvelope(nested.data(), nested.size(), inner));
    EXPECT_EQ(inner.faultCode, "s:Sender");
    EXPECT_EQ(inner.faultSubcode, "ter:NoProfile");

    for (const std::string& bad : {std::string("<a/>"), std::string("<Envelope><Header/></Envelope>"),
                                   std::string("<Envelope><Body>"), std::string("")}) {
        Envelope none;
        EXPECT_FALSE(ParseEnvelope(bad.data(), bad.size(), none)) << bad;
    }
}

TEST(OnvifSoap, UsernameTokenCarriesTheDigestNeverThePassword)
{
    // The example of the ONVIF core specification.
    std::string nonce;
    ASSERT_TRUE(FromBase64("LKqI6G/AikKCQrN0zqZFlg==", nonce));
    EXPECT_EQ(PasswordDigest(nonce, "2010-09-16T07:50:45Z", "userpassword"), "tuOSpGlFlIXsozq4HFNeeGeFLEI=");

    const std::string header = UsernameTokenHeader("admin", "secret-word", nonce, "2010-09-16T07:50:45Z");
    EXPECT_EQ(header.find("secret-word"), std::string::npos);
    const std::string envelope = BuildEnvelope(header, "<tds:GetCapabilities/>");
    Envelope parsed;
    ASSERT_TRUE(ParseEnvelope(envelope.data(), envelope.size(), parsed));
    const UsernameToken token = ReadUsernameToken(parsed);
    EXPECT_TRUE(token.present);
    EXPECT_EQ(token.user, "admin");
    EXPECT_EQ(token.passwordType, ns::kPasswordDigest);
    EXPECT_EQ(token.nonce, nonce);
    EXPECT_EQ(token.password, PasswordDigest(nonce, token.created, "secret-word"));
}

TEST(OnvifSoap, TimesAndZones)
{
    struct Time {
        const char* text;
        bool ok;
        int64_t ms;
    };
    for (const Time& t :
         {Time{"2026-03-14T01:02:03Z", true, 1773450123000}, Time{"2026-03-14T01:02:03.5Z", true, 1773450123500},
          Time{"2026-03-14T09:02:03+08:00", true, 1773450123000}, Time{"2026-03-14T01:02:03", true, 1773450123000},
          Time{"2026-13-14T01:02:03Z", false, 0}, Time{"yesterday", false, 0},
          Time{"2026-03-14T01:02:03+8", false, 0}}) {
        SCOPED_TRACE(t.text);
        int64_t ms = 0;
        EXPECT_EQ(ParseUtc(t.text, ms), t.ok);
        if (t.ok) {
            EXPECT_EQ(ms, t.ms);
        }
    }
    EXPECT_EQ(FormatUtc(1773450123999), "2026-03-14T01:02:03Z");

    struct Zone {
        int minutes;
        const char* text;
    };
    for (const Zone& z : {Zone{-480, "UTC-8"}, Zone{300, "UTC+5"}, Zone{-330, "UTC-5:30"}, Zone{0, "UTC+0"}}) {
        SCOPED_TRACE(z.text);
        EXPECT_EQ(PosixZone(z.minutes), z.text);
        int back = 99999;
        ASSERT_TRUE(ParsePosixZone(z.text, back));
        EXPECT_EQ(back, z.minutes);
    }
    int minutes = 0;
    EXPECT_TRUE(ParsePosixZone("CST-8CDT,M3.2.0,M11.1.0", minutes));
    EXPECT_EQ(minutes, -480);
    EXPECT_FALSE(ParsePosixZone("-8", minutes));
    EXPECT_FALSE(ParsePosixZone("GMT+99", minutes));
}

TEST(OnvifSoap, DigestParametersAndResponse)
{
    std::map<std::string, std::string> params;
    ASSERT_TRUE(
        ParseDigestParams("Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                          "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
                          params));
    EXPECT_EQ(params["realm"], "testrealm@host.com");
    EXPECT_EQ(params["qop"], "auth,auth-int");
    // RFC 2617's example.
    EXPECT_EQ(DigestResponse("Mufasa", "testrealm@host.com", "Circle Of Life", "GET", "/dir/index.html",
                             params["nonce"], "00000001", "0a4f113b", "auth"),
              "6629fae49393a05397450978507c4ef1");
    EXPECT_FALSE(ParseDigestParams("Basic realm=\"x\"", params));
    std::map<std::string, std::string> cut;
    EXPECT_FALSE(ParseDigestParams("Digest realm=\"never closed", cut));
}

TEST(OnvifSoap, ChallengesWithALineBreakInAValueAreNotAnswered)
{
    struct Case {
        const char* what;
        std::string header;
        bool answered;
    };
    for (const Case& c :
         {Case{"plain", "Digest realm=\"cam\", nonce=\"0f1e2d\", opaque=\"a b\"", true},
          Case{"tab in the realm", "Digest realm=\"cam\tB\", nonce=\"0f1e2d\"", true},
          Case{"lone CR in the nonce", "Digest realm=\"cam\", nonce=\"0f1e\rd\"", false},
          Case{"LF in the realm", "Digest realm=\"ca\nm\", nonce=\"0f1e2d\"", false},
          Case{"CR LF in the opaque", "Digest realm=\"cam\", nonce=\"n\", opaque=\"x\r\nCSeq: 9\"", false},
          Case{"NUL in the nonce", std::string("Digest realm=\"cam\", nonce=\"0f\0\"", 31), false}}) {
        SCOPED_TRACE(c.what);
        DigestChallenge challenge;
        ASSERT_EQ(ReadDigestChallenge(c.header, challenge), c.answered);
        if (c.answered) {
            EXPECT_EQ(
                DigestAuthorization("admin", "secret", challenge, "DESCRIBE", "rtsp://cam/1").find_first_of("\r\n"),
                std::string::npos);
        }
    }
}

TEST(OnvifDiscovery, ProbesAndMatchesReadBack)
{
    const std::string probe = BuildProbe("1234");
    std::string id;
    ASSERT_TRUE(ParseProbe(probe.data(), probe.size(), id));
    EXPECT_EQ(id, "urn:uuid:1234");

    const std::string matches = BuildEnvelope(
        "<wsa:RelatesTo>urn:uuid:1234</wsa:RelatesTo>",
        "<d:ProbeMatches><d:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:a</wsa:Address>"
        "</wsa:EndpointReference><d:XAddrs>http://1.2.3.4/x</d:XAddrs></d:ProbeMatch><d:ProbeMatch><d:XAddrs>"
        "http://no-endpoint/</d:XAddrs></d:ProbeMatch></d:ProbeMatches>");
    std::string relatesTo;
    std::vector<ProbeMatch> found;
    ASSERT_TRUE(ParseProbeMatches(matches.data(), matches.size(), relatesTo, found));
    EXPECT_EQ(relatesTo, "urn:uuid:1234");
    ASSERT_EQ(found.size(), 1u); // a match without an endpoint is of no use
    EXPECT_EQ(found[0].xaddrs, "http://1.2.3.4/x");
    EXPECT_FALSE(ParseProbeMatches(probe.data(), probe.size(), relatesTo, found));
}

TEST(OnvifSoap, UrlsSplitIntoHostPortAndPath)
{
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* path;
    };
    for (const Case& c :
         {Case{"http://10.0.0.5/onvif/device_service", true, "10.0.0.5", 80, "/onvif/device_service"},
          Case{"rtsp://u:p@cam:8554/ch1/main?x=1", true, "cam", 8554, "/ch1/main?x=1"},
          Case{"http://[fe80::1]:8080", true, "fe80::1", 8080, "/"}, Case{"http://host:99999/", false, "", 0, ""},
          Case{"no url", false, "", 0, ""}, Case{"http://:80/", false, "", 0, ""},
          // Device-given addresses end up in request lines: no line breaks,
          // no other control characters, no spaces.
          Case{"http://cam/onvif\r\nX-Injected: 1", false, "", 0, ""}, Case{"http://cam/a\nb", false, "", 0, ""},
          Case{"rtsp://cam/ch1\x01", false, "", 0, ""}, Case{"rtsp://cam/ch1\x7f", false, "", 0, ""},
          Case{"http://cam/a b", false, "", 0, ""}, Case{"http://cam\t/a", false, "", 0, ""}}) {
        SCOPED_TRACE(c.url);
        std::string scheme, host, path;
        int port = 0;
        ASSERT_EQ(SplitUrl(c.url, scheme, host, port, path), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
            EXPECT_EQ(path, c.path);
        }
    }
}

TEST(OnvifSoap, FieldsAreCutAtACharacterBoundary)
{
    char field[5];
    CopyText(field, "ab\xc3\xa9\xc3\xa9"); // "abéé": the second é does not fit whole
    EXPECT_STREQ(field, "ab\xc3\xa9");
    CopyText(field, "a\xe2\x82\xac\x7a"); // "a€z"
    EXPECT_STREQ(field, "a\xe2\x82\xac");
    CopyText(field, "");
    EXPECT_STREQ(field, "");
}

TEST(OnvifSoap, LogLinesLoseTheCredentialsOfUrls)
{
    struct Case {
        const char* line;
        const char* clean;
    };
    for (const Case& c : {Case{"Opening 'rtsp://admin:s3cr%40t@10.0.0.5:554/ch1/main' for reading",
                               "Opening 'rtsp://10.0.0.5:554/ch1/main' for reading"},
                          Case{"rtsp://u:p@h/a and http://x:y@z:80/b", "rtsp://h/a and http://z:80/b"},
                          Case{"no url at all", "no url at all"}, Case{"rtsp://host/path@odd", "rtsp://host/path@odd"},
                          Case{"ends in rtsp://", "ends in rtsp://"}}) {
        EXPECT_EQ(StripUrlCredentials(c.line), c.clean);
    }
}

} // namespace
