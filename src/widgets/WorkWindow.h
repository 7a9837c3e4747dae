#pragma once
#include <QMetaType>

// The work windows of the main window's tabs. Each has one instance, made by
// the factory the main window registers (FormTable) and found through
// FormRegistry by this name.
enum class WorkWindow {
  ReceiptEntry,    // 打印收据
  PrintSettings,   // 打印设置
  Templates,       // 修改收据模板
  ReceiptNumbers,  // 收据编号
  School,          // the ten name lists
  Major,
  Teacher,
  StudyTime,
  ProductUnit,
  PayType,
  Accountant,
  ReCheck,
  Cashier,
  Remark,
  Products,      // 课程项目
  Students,      // 学生档案
  Users,         // 登录用户
  ReceiptStats,  // 收据统计
  SalesStats,    // 销量统计
  AuditLog,      // 操作日志
  RecycleBin,    // 已删除收据
  DayClosing,    // 日结
};
Q_DECLARE_METATYPE(WorkWindow)
