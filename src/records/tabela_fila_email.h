#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The mail queue CTEENV, read by the separate mailer program: its DBF table created in
// <company>/CTE/ when missing, its EMAIL column widened to 600 characters when narrower.
namespace records {

inline constexpr std::string_view kMailQueueConversionMessage =
    "                         Erro ao converter a tabela CTEENV\r\n\r\n"
    "Verifique se ela não está aberta por outro aplicativo.";

inline constexpr std::uint32_t kMailQueueEmailWidth = 600;

struct MailQueuePreparation {
    std::string creationError;    // shown in an error box; the run goes on
    std::string conversionError;  // becomes the run's last message and blocks transmission
    std::string cause;            // what went wrong underneath, for the run log
};

// Run at start-up, before any statement uses CTEENV: the widening rewrites the file, which no
// one (this process included) may hold open.
MailQueuePreparation prepareMailQueueTable(const std::filesystem::path& companyFolder);

}  // namespace records
