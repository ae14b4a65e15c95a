// cte-tool xml: signs a document with a company certificate and checks signatures.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "commands.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/signature_verification.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/xml_documents.h"
#include "platform/code_page.h"

namespace cte_tool {

namespace {

namespace fs = std::filesystem;

struct UsoInvalido {
    std::string motivo;
};

struct Chamada {
    fs::path arquivo;
    std::map<std::string, std::string> opcoes;
};

Chamada lerChamada(const Argumentos& args, std::initializer_list<const char*> conhecidas) {
    if (args.size() < 2 || args[1].starts_with("--")) {
        throw UsoInvalido{"Informe o arquivo XML"};
    }
    Chamada chamada{args[1], {}};
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (std::find(conhecidas.begin(), conhecidas.end(), args[i]) == conhecidas.end()) {
            throw UsoInvalido{"Opção desconhecida: " + args[i]};
        }
        if (i + 1 == args.size()) {
            throw UsoInvalido{"Falta o valor de " + args[i]};
        }
        chamada.opcoes[args[i]] = args[i + 1];
    }
    return chamada;
}

std::string lerArquivo(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) {
        throw cte::xml::DFeException("Não foi possível ler o arquivo: " + arquivo.string());
    }
    return std::string(std::istreambuf_iterator<char>(entrada), {});
}

// Written beside and renamed over, so a failure never leaves half a file.
void gravarArquivo(const fs::path& arquivo, const std::string& conteudo) {
    const fs::path temporario = arquivo.string() + ".tmp";
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        saida << conteudo;
        if (!saida.flush()) {
            throw cte::xml::DFeException("Não foi possível gravar o arquivo: " + arquivo.string());
        }
    }
    fs::rename(temporario, arquivo);
}

// The name of the document element: the first tag that is not a declaration or a comment.
std::string elementoDoDocumento(const std::string& xml) {
    for (auto pos = xml.find('<'); pos != std::string::npos; pos = xml.find('<', pos + 1)) {
        if (pos + 1 < xml.size() && xml[pos + 1] != '?' && xml[pos + 1] != '!') {
            const auto fim = xml.find_first_of(" \t\r\n/>", pos + 1);
            return xml.substr(pos + 1, fim - pos - 1);
        }
    }
    return {};
}

// The emitter's CNPJ of a CT-e text, for the check against the certificate.
std::string cnpjDoEmitente(const std::string& xml) {
    const std::string marca = "<emit><CNPJ>";
    const auto inicio = xml.find(marca);
    const auto fim = xml.find("</CNPJ>", inicio);
    return inicio == std::string::npos || fim == std::string::npos
               ? std::string()
               : xml.substr(inicio + marca.size(), fim - inicio - marca.size());
}

std::string minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texto;
}

// The text to sign, in UTF-8 (the signature and the authorities take nothing else): a file
// declared or written in ISO-8859-1 (or Windows-1252) is converted first and declared UTF-8.
std::string emUtf8(std::string_view bytes, const fs::path& arquivo) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::string_view corpo = bytes;
    std::string codificacao;
    if (bytes.starts_with("<?xml")) {
        const auto fim = bytes.find("?>");
        if (fim == std::string_view::npos) {
            throw cte::xml::DFeException("Declaração XML sem fim em " + arquivo.string());
        }
        const std::string declaracao = minusculas(std::string(bytes.substr(0, fim)));
        if (const auto pos = declaracao.find("encoding"); pos != std::string::npos) {
            const auto aspa = declaracao.find_first_of("\"'", pos);
            const auto fecha =
                aspa == std::string::npos ? aspa : declaracao.find(declaracao[aspa], aspa + 1);
            if (fecha != std::string::npos) {
                codificacao = declaracao.substr(aspa + 1, fecha - aspa - 1);
            }
        }
        corpo = bytes.substr(fim + 2);
    }
    const bool latina = codificacao == "iso-8859-1" || codificacao == "iso8859-1" ||
                        codificacao == "latin1" || codificacao == "windows-1252" ||
                        codificacao == "cp1252";
    if (!codificacao.empty() && !latina && codificacao != "utf-8" && codificacao != "utf8") {
        throw cte::xml::DFeException("Codificação \"" + codificacao + "\" não suportada em " +
                                     arquivo.string() + " (use UTF-8 ou ISO-8859-1)");
    }
    if (!latina && platform::isValidUtf8(corpo)) {
        return std::string(bytes);
    }
    return std::string(cte::xml::kDeclaracaoUtf8) +
           platform::toUtf8(corpo, platform::CodePage::Windows1252);
}

// Asks on the terminal without echo; nothing when there is no terminal.
std::optional<std::string> perguntarSenha(const std::string& arquivo) {
    if (!::isatty(STDIN_FILENO)) {
        return std::nullopt;
    }
    std::cerr << "Senha do certificado " << arquivo << ": " << std::flush;
    termios antes{};
    ::tcgetattr(STDIN_FILENO, &antes);
    termios semEco = antes;
    semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &semEco);
    std::string senha;
    std::getline(std::cin, senha);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &antes);
    std::cerr << "\n";
    return senha;
}

int assinar(const Argumentos& args) {
    auto chamada = lerChamada(args, {"--serie", "--pasta-certificados", "--saida"});
    if (chamada.opcoes["--serie"].empty()) {
        throw UsoInvalido{"Informe o número de série do certificado em --serie"};
    }
    const fs::path pasta = chamada.opcoes.count("--pasta-certificados") != 0
                               ? fs::path(chamada.opcoes["--pasta-certificados"])
                               : cte::sefaz::RepositorioCertificados::pastaPadrao();
    fs::path saida = chamada.opcoes["--saida"];
    if (saida.empty()) {
        saida = chamada.arquivo.parent_path() / (chamada.arquivo.stem().string() + "-assinado.xml");
        if (fs::exists(saida)) {
            throw UsoInvalido{"O arquivo de saída já existe (use --saida): " + saida.string()};
        }
    }
    const std::string xml = emUtf8(lerArquivo(chamada.arquivo), chamada.arquivo);
    const std::string elemento = elementoDoDocumento(xml);
    if (elemento.empty()) {
        throw cte::xml::DFeException("O arquivo não contém XML: " + chamada.arquivo.string());
    }
    cte::sefaz::DFeSSL ssl(cte::sefaz::RepositorioCertificados(
        pasta, {.variavelAmbiente = "QVCTE_CERT_SENHA", .pedir = perguntarSenha}));
    ssl.NumeroSerie = chamada.opcoes["--serie"];
    if (elemento == "CTe" || elemento == "CTeOS") {
        ssl.ValidarCNPJCertificado(cnpjDoEmitente(xml));
    }
    std::string assinado;
    try {
        assinado = ssl.Assinar(xml, elemento);
    } catch (const cte::xml::DFeException& falha) {
        // The signing layer's message may carry the whole document after its first line.
        const std::string_view motivo = falha.what();
        throw cte::xml::DFeException("Não foi possível assinar " + chamada.arquivo.string() + ": " +
                                     std::string(motivo.substr(0, motivo.find_first_of("\r\n"))));
    }
    gravarArquivo(saida, assinado);
    std::cout << "XML assinado: " << saida.string() << "\n";
    return 0;
}

int verificar(const Argumentos& args) {
    auto chamada = lerChamada(args, {"--ac"});
    const std::string xml = lerArquivo(chamada.arquivo);
    std::optional<std::string> autoridade;
    if (chamada.opcoes.count("--ac") != 0) {
        autoridade = lerArquivo(chamada.opcoes["--ac"]);
    }
    const auto resultado = cte::sefaz::VerificarAssinatura(xml, autoridade);
    if (!resultado.valida) {
        std::cout << "Assinatura inválida em " << chamada.arquivo.string() << ": "
                  << resultado.motivo << "\n";
        return 1;
    }
    std::cout << "Assinatura válida"
              << (autoridade ? " (certificado emitido pela AC informada)" : "") << "\n";
    return 0;
}

}  // namespace

const char* const usoXml =
    "assinar <arquivo> --serie <número de série> [--pasta-certificados pasta] [--saida arquivo]"
    " | verificar <arquivo> [--ac ac.pem] | validar <arquivo> [--schemas pasta]";

int xml(const Argumentos& args) {
    try {
        if (!args.empty() && args[0] == "assinar") {
            return assinar(args);
        }
        if (!args.empty() && args[0] == "verificar") {
            return verificar(args);
        }
        if (!args.empty() && args[0] == "validar") {
            return xmlValidar(args);
        }
        throw UsoInvalido{"Use \"xml assinar\", \"xml verificar\" ou \"xml validar\""};
    } catch (const UsoInvalido& uso) {
        std::cerr << uso.motivo << "\n\nUso: cte-tool xml " << usoXml << "\n";
        return 2;
    }
}

}  // namespace cte_tool
