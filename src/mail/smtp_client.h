#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Sending one message through an SMTP server over TLS, the server's certificate verified.
namespace mail {

enum class SmtpSecurity {
    ImplicitTls,  // TLS from the first byte (port 465)
    StartTls,     // plain connection upgraded before anything else is said; refused without it
};

struct SmtpServer {
    std::string host;
    int port = 465;
    SmtpSecurity security = SmtpSecurity::ImplicitTls;
    std::string login;
    std::string password;     // never logged nor shown
    std::string extraCaFile;  // a PEM bundle trusted besides the system's authorities
    long timeoutSeconds = 60;
};

struct Attachment {
    std::filesystem::path file;
    std::string name;         // as the recipient sees it
    std::string contentType;  // "application/pdf", "application/xml"
};

struct MailMessage {
    std::string fromAddress;
    std::string fromName;
    std::string replyTo;  // empty: none
    std::vector<std::string> to;
    std::string subject;                // UTF-8
    std::string body;                   // UTF-8
    std::string bodyCharset = "utf-8";  // "iso-8859-1" sends the text in Latin-1
    std::vector<Attachment> attachments;
};

enum class SmtpFailure { Connection, Certificate, Authentication, Recipient, Attachment, Other };

// What went wrong, in Portuguese, without the password.
class SmtpError : public std::runtime_error {
  public:
    SmtpError(SmtpFailure kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    SmtpFailure kind() const { return kind_; }

  private:
    SmtpFailure kind_;
};

// Sends `message` to every address of `to`; returns only when the server accepted it. A missing
// attachment is refused before connecting. Throws SmtpError.
void sendMail(const SmtpServer& server, const MailMessage& message);

}  // namespace mail
