#!/usr/bin/python3
# A loopback SMTP server for the tests and the demo: TLS from the first byte (--tls implicito),
# after STARTTLS (--tls starttls) or none at all (--tls nenhum, to show a client refuses it), LOGIN/PLAIN authentication against one account, and each
# accepted message kept as a numbered .eml file in --caixa. --recusar-login refuses every
# login, --recusar-destinatario ADDRESS refuses that recipient. Prints "porta=N" once it
# listens on a free port of 127.0.0.1.
import argparse
import asyncio
import pathlib
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Caixa:
    def __init__(self, pasta, recusado):
        self.pasta = pathlib.Path(pasta)
        self.pasta.mkdir(parents=True, exist_ok=True)
        self.recusado = recusado

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.recusado and address.lower() == self.recusado.lower():
            return "550 5.1.1 Destinatario desconhecido"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        numero = len(list(self.pasta.glob("*.eml"))) + 1
        destino = self.pasta / f"{numero:04d}.eml"
        temporario = destino.with_suffix(".tmp")
        temporario.write_bytes(envelope.original_content)
        temporario.rename(destino)
        return "250 Message accepted"


def main():
    opcoes = argparse.ArgumentParser()
    opcoes.add_argument("--caixa", required=True)
    opcoes.add_argument("--certificado", required=True)
    opcoes.add_argument("--chave", required=True)
    opcoes.add_argument("--tls", choices=["implicito", "starttls", "nenhum"], default="implicito")
    opcoes.add_argument("--login", default="cte@transportes.com.br")
    opcoes.add_argument("--senha", default="segredo")
    opcoes.add_argument("--recusar-login", action="store_true")
    opcoes.add_argument("--recusar-destinatario", default="")
    args = opcoes.parse_args()

    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(args.certificado, args.chave)
    caixa = Caixa(args.caixa, args.recusar_destinatario)

    def autenticar(server, session, envelope, mechanism, auth_data):
        aceito = (not args.recusar_login and isinstance(auth_data, LoginPassword)
                  and auth_data.login.decode() == args.login
                  and auth_data.password.decode() == args.senha)
        if aceito:
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False,
                          message="535 5.7.8 Authentication credentials invalid")

    implicito = args.tls == "implicito"
    starttls = args.tls == "starttls"

    def fabrica():
        return SMTP(caixa, hostname="localhost", authenticator=autenticar, auth_required=True,
                    auth_require_tls=starttls,
                    tls_context=contexto if starttls else None,
                    require_starttls=starttls)

    async def servir():
        laco = asyncio.get_running_loop()
        servidor = await laco.create_server(fabrica, host="127.0.0.1", port=0,
                                            ssl=contexto if implicito else None)
        print(f"porta={servidor.sockets[0].getsockname()[1]}", flush=True)
        parar = asyncio.Event()
        for sinal in (signal.SIGTERM, signal.SIGINT):
            laco.add_signal_handler(sinal, parar.set)
        await parar.wait()
        servidor.close()

    asyncio.run(servir())


if __name__ == "__main__":
    sys.exit(main())
