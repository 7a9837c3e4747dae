/*
 * Turns the [pgsql] sslmode value and libpq's connect refusals into the program's messages, and
 * keeps no state. ModeProblem rejects a value outside libpq's six modes but accepts an empty one,
 * which leaves libpq's default. Explain matches fixed fragments of libpq's English error text and
 * returns an explanation, or nothing. UnverifiedNote warns whenever the mode is not one of the two
 * verifying modes.
 */
#include "ServerTls.h"

#include <QStringList>

namespace ServerTls {

bool IsKnownMode(const QString& mode) {
  // The match is exact and case-sensitive; ReadSettings lower-cases the value before it gets here.
  static const QStringList known{QStringLiteral("disable"),   QStringLiteral("allow"),
                                 QStringLiteral("prefer"),    QStringLiteral("require"),
                                 QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
  return known.contains(mode);
}

bool Verifies(const QString& mode) {
  return mode == QLatin1String("verify-ca") || mode == QLatin1String("verify-full");
}

QString ModeProblem(const QString& mode) {
  // An empty mode is not a problem: libpq then uses its own default.
  if (mode.isEmpty() || IsKnownMode(mode)) return QString();
  return QStringLiteral(
             "设置文件 Data\\Config.ini 中 [pgsql] 节的 sslmode 值 %1 无效。\r\r"
             "可用的值: verify-full（加密并核对服务器证书和主机名，推荐）、verify-ca、require、"
             "prefer、allow、disable。")
      .arg(mode);
}

QString Explain(const QString& text, const QString& host, const QString& rootCert) {
  // Names the CA file in the messages. When sslrootcert is empty, it names libpq's default
  // location instead.
  const QString caFile = rootCert.isEmpty() ? QStringLiteral(
                                                  "（未填写 sslrootcert，libpq 默认的 "
                                                  "~/.postgresql/root.crt）")
                                            : rootCert;
  // The fragments are checked in this order, and the first match decides the message.
  if (text.contains(QLatin1String("does not match host name")))
    return QStringLiteral(
               "服务器证书上的名字与设置中的服务器地址 %1 不符，连接被拒绝：对方可能不是本校的"
               "数据库服务器。\r请确认 [pgsql] 节 DataSource 填写的是证书上的服务器名，"
               "或请管理员为这个名字重新签发服务器证书。")
        .arg(host);
  if (text.contains(QLatin1String("certificate verify failed")))
    return QStringLiteral(
               "服务器的证书不是由 sslrootcert 指定的证书颁发机构（CA）签发的，连接被拒绝：对方"
               "可能不是本校的数据库服务器。\r请确认 CA 证书文件 %1 是本校服务器所用的那一个。")
        .arg(caFile);
  if (text.contains(QLatin1String("does not support SSL")))
    return QStringLiteral(
        "数据库服务器不提供加密连接（TLS），而设置要求加密（sslmode），连接被拒绝。\r"
        "请服务器管理员在 postgresql.conf 中打开 ssl 并配置服务器证书。");
  // Both fragments mean that the CA file is missing or cannot be read.
  if (text.contains(QLatin1String("root certificate file")) ||
      text.contains(QLatin1String("could not read root certificate")))
    return QStringLiteral(
               "找不到或读不出证书颁发机构（CA）的证书文件 %1，无法核对服务器的身份。\r"
               "请把管理员给的 CA 证书放到该处，并在 [pgsql] 节 sslrootcert 填写它的路径。")
        .arg(caFile);
  // Empty lets ConnectError show the driver's text as it is.
  return QString();
}

QString UnverifiedNote(const QString& mode) {
  // An empty mode also gets the note, because only verify-ca and verify-full count as verifying.
  if (Verifies(mode)) return QString();
  return QStringLiteral(
      "与数据库服务器之间的连接没有加密或没有核对服务器证书：收据、学员姓名和登录用户的资料"
      "可能被网络上的他人看到或篡改。请服务器管理员在设置文件 [pgsql] 节填写 "
      "sslmode=verify-full 和 sslrootcert（CA 证书文件），见 README。");
}

}  // namespace ServerTls
