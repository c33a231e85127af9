#!/usr/bin/env python3
"""The computers of the test domain, as LDIF for ldbadd.

  computers.py BASE_DN FILETIME_NOW [BENCH_COUNT]

CN=Computers: pc0001 to pc1200, enabled; pc0001-pc1100 logged on a day ago, pc1101-pc1180
400 days ago, pc1181-pc1200 never. off01-off05 disabled. An OU with Cyrillic and a comma in its
name holds a computer whose name and description have both, and one without a DNS name.
OU=Bench: BENCH_COUNT more enabled computers for the timings.
"""
import base64
import sys

base, now = sys.argv[1], int(sys.argv[2])
bench = int(sys.argv[3]) if len(sys.argv) > 3 else 0
day = 864000000000


def line(name, value):
    # LDIF takes values outside printable ASCII (or with a leading blank, or a tab) in base64.
    if isinstance(value, int):
        value = str(value)
    if all(32 <= ord(c) < 127 for c in value) and not value.startswith((" ", ":", "<")):
        return f"{name}: {value}\n"
    return f"{name}:: {base64.b64encode(value.encode()).decode()}\n"


def computer(dn, cn, dns=None, os_name="Windows 11 Pro", logon=None, uac=4096, description=None,
             account=None):
    out = line("dn", dn) + "objectClass: computer\n"
    out += line("sAMAccountName", (account or cn) + "$")
    out += line("userAccountControl", uac)
    if dns:
        out += line("dNSHostName", dns)
    if os_name:
        out += line("operatingSystem", os_name)
    if logon is not None:
        out += line("lastLogonTimestamp", logon)
    if description:
        out += line("description", description)
    return out + "\n"


parts = []
for i in range(1, 1201):
    cn = f"PC{i:04d}"
    logon = now - day if i <= 1100 else (now - 400 * day if i <= 1180 else None)
    parts.append(computer(f"CN={cn},CN=Computers,{base}", cn, f"pc{i:04d}.corp.test",
                          "Windows 10 Pro" if i % 2 else "Windows 11 Pro", logon,
                          description=f"Рабочее место {i}"))
for i in range(1, 6):
    cn = f"OFF{i:02d}"
    parts.append(computer(f"CN={cn},CN=Computers,{base}", cn, f"off{i:02d}.corp.test",
                          logon=now - day, uac=4098))
ou = f"OU=Бухгалтерия\\, 2 этаж,{base}"
parts.append(line("dn", ou) + "objectClass: organizationalUnit\n\n")
parts.append(computer(f"CN=Касса\\, зал 1,{ou}", "Касса, зал 1", "kassa1.corp.test",
                      logon=now - 2 * day, description="Касса №1, зал;\tу входа",
                      account="KASSA1"))
parts.append(computer(f"CN=BUH-02,{ou}", "BUH-02", None, "Windows 7 Professional",
                      description="Главный бухгалтер, 2 этаж"))
if bench:
    parts.append(line("dn", f"OU=Bench,{base}") + "objectClass: organizationalUnit\n\n")
    for i in range(bench):
        cn = f"B{i:05d}"
        parts.append(computer(f"CN={cn},OU=Bench,{base}", cn, f"b{i:05d}.corp.test",
                              logon=now - day))
sys.stdout.write("".join(parts))
