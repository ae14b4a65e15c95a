// Sends a MIME message through libcurl's SMTP client, over implicit TLS or STARTTLS.
#include "mail/smtp_client.h"

#include <curl/curl.h>

#include <ctime>
#include <memory>
#include <random>

#include <fmt/format.h>

#include "mail/header_encoding.h"
#include "platform/code_page.h"

namespace mail {
namespace {

// Builds a MIME message with libcurl and delivers it in one blocking call. sendMail checks
// attachments and recipients, sets up the connection, the envelope, the headers and the parts on
// one handle, and then performs the transfer. Setup errors pass through check, while a failed
// transfer is sorted by failureOf and worded by describe; both kinds reach the caller as
// SmtpError. libcurl only borrows the string lists it is given, so the CurlList objects that own
// them have to live until the transfer is over.
struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    void add(const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        // On failure curl_slist_append leaves the old list intact, so list is replaced only after
        // this test and the destructor can still free what was built.
        if (grown == nullptr)
            throw SmtpError(SmtpFailure::Other, "Memória insuficiente");
        list = grown;
    }
};

std::string rfc5322Date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    // English names whatever the locale: the format is fixed by the standard.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Minutes east of UTC. For -10800 seconds this is -180, printed as "-0300": the sign is
    // written separately and the hours and minutes come from the absolute value.
    const long offset = local.tm_gmtoff / 60;
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

std::string messageId(const std::string& from) {
    // Two random numbers and the current time keep the identifiers distinct. The domain is
    // whatever follows the "@" of the sender, or "localhost" when there is none.
    std::random_device entropy;
    const std::size_t at = from.find('@');
    const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
    return fmt::format("<{:08x}{:08x}.{}@{}>", entropy(), entropy(), std::time(nullptr), domain);
}

// Header lines may not carry line breaks: a subject typed with one would end the header.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

// The recipient test comes before the switch because the code alone would hide it: response 550
// with "RCPT" in the detail is Recipient whatever the code says.
SmtpFailure failureOf(CURLcode code, long response, const std::string& detail) {
    // A refused recipient arrives as whatever error libcurl met after the server's answer.
    if (response >= 400 && detail.find("RCPT") != std::string::npos) {
        return SmtpFailure::Recipient;
    }
    switch (code) {
        case CURLE_LOGIN_DENIED:
            return SmtpFailure::Authentication;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return SmtpFailure::Certificate;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_USE_SSL_FAILED:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return SmtpFailure::Connection;
        // These codes concern reading the data to be sent, not the network, hence the attachment
        // kind.
        case CURLE_SEND_FAIL_REWIND:
        case CURLE_READ_ERROR:
            return SmtpFailure::Attachment;
        default:
            return SmtpFailure::Other;
    }
}

std::string describe(CURLcode code, long response, const std::string& detail,
                     const SmtpServer& server) {
    const std::string where = fmt::format("{}:{}", server.host, server.port);
    // Sorted by the same function and arguments as the kind sendMail puts in the exception, so
    // text and kind cannot disagree.
    switch (failureOf(code, response, detail)) {
        case SmtpFailure::Authentication:
            return fmt::format("Usuário ou senha recusados pelo servidor de e-mail {} ({})", where,
                               detail);
        case SmtpFailure::Certificate:
            return fmt::format(
                "O certificado do servidor de e-mail {} não é confiável: não foi validado "
                "pelas autoridades certificadoras configuradas ({})",
                where, detail);
        case SmtpFailure::Connection:
            return fmt::format("Não foi possível conectar ao servidor de e-mail {}: {}", where,
                               detail);
        case SmtpFailure::Recipient:
            return fmt::format("O servidor de e-mail {} recusou o destinatário (código {}): {}",
                               where, response, detail);
        default:
            return fmt::format("O servidor de e-mail {} recusou a mensagem (código {}): {}", where,
                               response, detail);
    }
}

// For the setup steps only. The throw leaves sendMail at the first refused option, and the owners
// of the handle, lists and parts free them.
void check(CURLcode code) {
    if (code != CURLE_OK) {
        throw SmtpError(SmtpFailure::Other,
                        std::string("Falha ao montar a mensagem: ") + curl_easy_strerror(code));
    }
}

}  // namespace

void sendMail(const SmtpServer& server, const MailMessage& message) {
    for (const Attachment& attachment : message.attachments) {
        // With an error_code the test does not throw: a path that cannot be examined is reported
        // as not found, like a missing one.
        std::error_code error;
        if (!std::filesystem::is_regular_file(attachment.file, error)) {
            throw SmtpError(SmtpFailure::Attachment,
                            "Arquivo para anexar não encontrado: " + attachment.file.string());
        }
    }
    if (message.to.empty()) {
        throw SmtpError(SmtpFailure::Recipient, "Nenhum destinatário para a mensagem");
    }
    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        throw SmtpError(SmtpFailure::Other, "Não foi possível iniciar o cliente SMTP");
    CURL* handle = easy.get();

    const bool implicit = server.security == SmtpSecurity::ImplicitTls;
    // The scheme decides when TLS starts: "smtps" from the first byte, "smtp" in plain until
    // STARTTLS. A host containing ":" is an IPv6 address and needs brackets, or its colons would
    // be confused with the one before the port.
    const std::string url = fmt::format(
        "{}://{}:{}", implicit ? "smtps" : "smtp",
        server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host,
        server.port);
    check(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()));
    // CURLUSESSL_ALL makes the transfer fail when the server does not offer STARTTLS; a weaker
    // level could send the login in clear text.
    if (!implicit)
        check(curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)));
    // The first option checks the certificate chain and the second that the certificate was issued
    // for this host; both are needed to know who is answering.
    check(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L));
    check(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L));
    std::string systemFolder;
    if (!server.extraCaFile.empty()) {
        // The extra bundle as the file, the system's authorities through their hashed folder.
        char* folder = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CAPATH, &folder);
        systemFolder = folder != nullptr ? folder : "/etc/ssl/certs";
        // CAINFO replaces the default bundle instead of adding to it, so the folder has to be set
        // as well to keep the system's authorities.
        check(curl_easy_setopt(handle, CURLOPT_CAINFO, server.extraCaFile.c_str()));
        check(curl_easy_setopt(handle, CURLOPT_CAPATH, systemFolder.c_str()));
    }
    check(curl_easy_setopt(handle, CURLOPT_USERNAME, server.login.c_str()));
    check(curl_easy_setopt(handle, CURLOPT_PASSWORD, server.password.c_str()));
    check(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, server.timeoutSeconds));
    // Limits the whole transfer, connection included. With the default of 60 that is 60 seconds to
    // connect and 300 in all; running out of either is reported as a Connection failure.
    check(curl_easy_setopt(handle, CURLOPT_TIMEOUT, server.timeoutSeconds * 5));
    // Keeps libcurl from using signals for its timeouts, which could disturb other threads of the
    // process.
    check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
    // Only the server named in the settings, never a proxy from the environment.
    check(curl_easy_setopt(handle, CURLOPT_PROXY, ""));

    const std::string from = "<" + message.fromAddress + ">";
    check(curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str()));
    CurlList recipients;
    for (const std::string& address : message.to)
        recipients.add("<" + address + ">");
    // This envelope list decides who gets the message. By default libcurl gives up when one
    // recipient is refused, so the others do not get it either.
    check(curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.list));

    CurlList headers;
    headers.add("Date: " + rfc5322Date());
    headers.add("Message-ID: " + messageId(message.fromAddress));
    headers.add("From: " + mailbox(oneLine(message.fromName), message.fromAddress));
    if (!message.replyTo.empty())
        headers.add("Reply-To: <" + message.replyTo + ">");
    // Shown to the readers only; delivery follows the envelope above. All addresses are listed, so
    // each recipient sees the others.
    std::string toLine;
    for (const std::string& address : message.to) {
        toLine += (toLine.empty() ? "" : ", ") + std::string("<") + address + ">";
    }
    headers.add("To: " + toLine);
    headers.add("Subject: " + encodeHeaderWord(oneLine(message.subject)));
    check(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list));

    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(curl_mime_init(handle), curl_mime_free);
    const bool latin1 = message.bodyCharset == "iso-8859-1";
    const std::string body =
        latin1 ? platform::fromUtf8(message.body, platform::CodePage::Windows1252) : message.body;
    curl_mimepart* text = curl_mime_addpart(mime.get());
    // libcurl copies the bytes, and the explicit size makes the length independent of any
    // terminator.
    check(curl_mime_data(text, body.data(), body.size()));
    check(curl_mime_type(text, ("text/plain; charset=" + message.bodyCharset).c_str()));
    check(curl_mime_encoder(text, "quoted-printable"));
    // Keeps the header lists of the parts alive until the transfer ends. Growing the vector moves
    // only the pointers; copying a CurlList would free the same list twice.
    std::vector<std::unique_ptr<CurlList>> partHeaders;
    for (const Attachment& attachment : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // Only the path is recorded now; the contents are read during the transfer, so the file
        // must stay in place until then.
        check(curl_mime_filedata(part, attachment.file.c_str()));
        check(curl_mime_type(part, attachment.contentType.c_str()));
        check(curl_mime_encoder(part, "base64"));
        // Our own disposition: libcurl writes the name as raw bytes, which mail readers garble.
        auto disposition = std::make_unique<CurlList>();
        disposition->add("Content-Disposition: attachment; filename=\"" +
                         encodeHeaderWord(oneLine(attachment.name)) + "\"");
        // The 0 leaves the ownership of the list with us, which is why it goes into partHeaders.
        check(curl_mime_headers(part, disposition->list, 0));
        partHeaders.push_back(std::move(disposition));
    }
    check(curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get()));

    char detail[CURL_ERROR_SIZE] = {};
    check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail));
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // Stays 0 when the server never answered, which also rules out the Recipient kind.
        long response = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response);
        // The buffer holds the specific message, such as the server's refusal; when libcurl left
        // it empty, the general text for the code is used.
        const std::string reason = detail[0] != '\0' ? detail : curl_easy_strerror(result);
        throw SmtpError(failureOf(result, response, reason),
                        describe(result, response, reason, server));
    }
}

}  // namespace mail
