#!/usr/bin/python3
"""Writes EnderecosQRCode.csv, the QR code consultation addresses, from the published list.

Usage: gerar_enderecos_qrcode.py <cte_webservices_4.00.csv> <EnderecosQRCode.csv>
The input has the columns modelo;ambiente;autorizador;servico;metodo;versao;url; the rows of
the QRCode service are kept as modelo;ambiente;autorizador;url.
"""
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as entrada:
    linhas = [l for l in csv.DictReader(entrada, delimiter=";") if l["servico"] == "QRCode"]
with open(sys.argv[2], "w", newline="", encoding="utf-8") as saida:
    saida.write("modelo;ambiente;autorizador;url\n")
    for l in sorted(linhas, key=lambda l: (l["modelo"], l["ambiente"], l["autorizador"])):
        saida.write(f'{l["modelo"]};{l["ambiente"]};{l["autorizador"]};{l["url"]}\n')
