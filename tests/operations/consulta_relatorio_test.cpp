// The texts a consultation shows for an answer, and which saved documents belong to the
// previous program generation.

#include "operations/consulta_relatorio.h"

#include <gtest/gtest.h>

#include "operations/consulta_comum.h"
#include "platform/date_time.h"

namespace {

// An answer for one lot with one protocol. The lot and the protocol have separate status codes,
// and the reports use both: the lot's can decide which lines appear, while the protocol's is
// printed with its reason.
cte::sefaz::RetConsReciCTe retornoRecibo(int statusLote, int statusProtocolo) {
    cte::sefaz::RetConsReciCTe retorno;
    retorno.tpAmb = cte::model::TipoAmbiente::taProducao;
    retorno.nRec = "351000000000077";
    retorno.cStat = statusLote;
    retorno.xMotivo = "Lote processado";
    retorno.cUF = 35;
    cte::sefaz::ProtocoloRecebido protocolo;
    protocolo.infProt.chCTe = "35261223456789000195570010000001011047168253";
    protocolo.infProt.nProt = "135260000000001";
    protocolo.infProt.digVal = "abc=";
    protocolo.infProt.cStat = statusProtocolo;
    protocolo.infProt.xMotivo = "Autorizado o uso do CT-e";
    // Single-digit day, hour, minute and second make the reports show their zero padding, as in
    // 05/03/2026 09:07:03.
    protocolo.infProt.dhRecbto = platform::encodeDateTime(
        {.year = 2026, .month = 3, .day = 5, .hour = 9, .minute = 7, .second = 3});
    retorno.ProtCTe.push_back(protocolo);
    return retorno;
}

TEST(ConsultaRelatorio, ReciboNoDbf) {
    struct Caso {
        int statusLote;
        bool cancelada;
        std::string esperado;
    };
    const std::string corpo =
        " Ambiente: Produção\r\n"
        " Chave: 35261223456789000195570010000001011047168253\r\n"
        " Protocolo de Autorização: 135260000000001\r\n"
        " Data/Hora de Autorização: 05/03/2026 09:07:03\r\n"
        " Assinatura: abc=\r\n";
    const Caso casos[] = {
        {104, false,
         " Situação: 100 - Autorizado o uso do CT-e\r\n \r\n" + corpo + std::string(20, ' ')},
        // A lot status 106 has no situation line.
        {106, false, corpo + std::string(20, ' ')},
        {104, true,
         " Situação: 100 - Autorizado o uso do CT-e\r\n \r\n" + corpo +
             " Status: CTe Cancelado \r\n" + std::string(20, ' ')},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.statusLote);
        const cte::sefaz::RetConsReciCTe retorno = retornoRecibo(caso.statusLote, 100);
        EXPECT_EQ(operations::relatorioReciboDbf(retorno, operations::primeiroProtocolo(retorno),
                                                 caso.cancelada),
                  caso.esperado);
    }
}

TEST(ConsultaRelatorio, ReciboNoFirebird) {
    const cte::sefaz::RetConsReciCTe retorno = retornoRecibo(104, 100);
    EXPECT_EQ(operations::relatorioReciboFirebird(retorno, operations::primeiroProtocolo(retorno)),
              " Código de retorno: 104\r\n"
              " Motivo: Lote processado\r\n"
              " Nº Recibo: 351000000000077\r\n"
              " Ambiente: Produção\r\n"
              " UF: 35\r\n"
              " Data e Hora do recebimento: 05/03/2026 09:07:03\r\n"
              " Chave do CTe: 35261223456789000195570010000001011047168253\r\n"
              " Protocolo: 135260000000001\r\n"
              " Mensagem: 100 - Autorizado o uso do CT-e");
}

// A by-key answer read as a receipt answer (layout 4.00) has no receipt line at all.
TEST(ConsultaRelatorio, SemReciboNoFirebirdNaoMostraALinha) {
    cte::sefaz::RetConsReciCTe retorno = retornoRecibo(100, 100);
    retorno.nRec.clear();
    const std::string relatorio =
        operations::relatorioReciboFirebird(retorno, operations::primeiroProtocolo(retorno));
    EXPECT_EQ(relatorio.find("Recibo"), std::string::npos) << relatorio;
    EXPECT_NE(relatorio.find(" Motivo: Lote processado\r\n Ambiente: Produção\r\n"),
              std::string::npos)
        << relatorio;
}

TEST(ConsultaRelatorio, LoteSemProtocoloNaoMostraDataInventada) {
    cte::sefaz::RetConsReciCTe retorno = retornoRecibo(105, 0);
    retorno.ProtCTe.clear();
    EXPECT_NE(
        operations::relatorioReciboDbf(retorno, {}, false).find(" Data/Hora de Autorização: \r\n"),
        std::string::npos);
}

// The protocol number and time come from the separate protocolo argument, and the signature from
// the answer's protCTe.
TEST(ConsultaRelatorio, ChaveAutorizadaOuCancelada) {
    cte::sefaz::RetConsSitCTe retorno;
    retorno.tpAmb = cte::model::TipoAmbiente::taHomologacao;
    retorno.xMotivo = "Autorizado o uso do CT-e";
    retorno.protCTe.digVal = "abc=";
    cte::sefaz::ProtocoloConsulta protocolo;
    protocolo.Protocolo = "135260000000001";
    protocolo.DhRecbto = platform::encodeDateTime(
        {.year = 2026, .month = 12, .day = 14, .hour = 10, .minute = 21, .second = 0});
    // The situation line carries the reason without its code, and the time is set off by " - ",
    // unlike in the receipt reports. Both cases share this beginning.
    const std::string comeco =
        " Situação: Autorizado o uso do CT-e\r\n \r\n Ambiente: Homologação\r\n"
        " Chave: 35261223456789000195570010000001011047168253\r\n"
        " Protocolo de Autorização: 135260000000001\r\n"
        " Data/Hora de Autorização: 14/12/2026 - 10:21:00\r\n";
    struct Caso {
        int status;
        std::string ultimaLinha;
    };
    // The answer's status picks the last line: 100 shows the signature, and 101 shows the
    // cancellation in its place. Neither ends with a line break.
    for (const Caso& caso :
         {Caso{100, " Assinatura: abc="}, Caso{101, " Status: CTe Cancelado "}}) {
        retorno.cStat = caso.status;
        EXPECT_EQ(operations::relatorioChave(
                      retorno, "35261223456789000195570010000001011047168253", protocolo),
                  comeco + caso.ultimaLinha);
    }
}

// The function reads the saved XML as text: the samples are bare opening tags that are never
// closed, and the empty string is accepted too.
TEST(ConsultaRelatorio, DocumentoDaGeracaoAnterior) {
    struct Caso {
        db::Banco banco;
        const char* xml;
        bool anterior;
    };
    // The first two rows also put versao before and after Id, so its position in the tag must not
    // matter. Rows four and six set layout and program version against each other: DBF ignores
    // verProc 1.0 under layout 3.00, and Firebird ignores layout 1.04 under verProc 3.0.0.1. A
    // missing version counts as not previous.
    const Caso casos[] = {
        {db::Banco::Dbf, R"(<CTe><infCTe versao="1.04" Id="CTe1">)", true},
        {db::Banco::Dbf, R"(<CTe><infCTe Id="CTe1" versao="3.00">)", false},
        {db::Banco::Dbf, R"(<CTe><infCTe Id="CTe1">)", false},
        // Only the layout decides on DBF, only the issuing program on Firebird.
        {db::Banco::Dbf, R"(<infCTe versao="3.00"><verProc>1.0</verProc>)", false},
        {db::Banco::Firebird, R"(<infCTe versao="3.00"><verProc>1.5.2</verProc>)", true},
        {db::Banco::Firebird, R"(<infCTe versao="1.04"><verProc>3.0.0.1</verProc>)", false},
        // A version that is no number hands nothing over.
        {db::Banco::Firebird, R"(<infCTe versao="3.00"><verProc>QV 1</verProc>)", false},
        {db::Banco::Firebird, "", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.xml);
        EXPECT_EQ(operations::documentoDaGeracaoAnterior(caso.banco, caso.xml), caso.anterior);
    }
}

}  // namespace
