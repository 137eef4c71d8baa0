/*
 * Builds the program's fixed description of its database: tables of typed, labelled columns, views
 * joining them, indexes, a tree guard, loan tallies, and the function list with the seed rows
 * derived from it. Each list is made by a build function on first use and kept in a function-local
 * static, so every later call returns a reference to the same objects. Views copy their columns
 * out of Tables() through FindTable, and the seed rows come from Functions(). Lookups by name
 * ignore case.
 */
#include "Schema.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace Schema {

namespace {

using T = ColumnType;

// Sets only name, type, size and label. Every other member keeps Column's own initial value.
Column makeColumn(const QString &name, ColumnType type, int size, const QString &label)
{
    Column c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.label = label;
    return c;
}

// A key column has type Key, no size, and is always read-only.
Column key(const QString &name, const QString &label = {})
{
    Column c = makeColumn(name, T::Key, 0, label);
    c.readOnly = true;
    // Keys stay out of grids, except the three that people read.
    c.hidden = !(name == u"UserLogID" || name == u"ParID" || name == u"PictureID");
    return c;
}

Column str(const QString &name, int size, const QString &label = {})
{
    return makeColumn(name, T::String, size, label);
}

// Size is 0 for non-text types. An empty def means no default, while col(..., 0) gives TotalCount
// a default of 0.
Column col(const QString &name, ColumnType type, const QString &label = {}, QVariant def = {})
{
    Column c = makeColumn(name, type, 0, label);
    c.defaultValue = def;
    return c;
}

// Takes the column by value, so it wraps the result of any builder.
Column hiddenCol(Column c)
{
    c.hidden = true;
    return c;
}

// The registration pair that several tables carry.
QList<Column> regColumns()
{
    // RegDate and Operator follow the table's own columns, in that order.
    return {col(u"RegDate"_s, T::Date, u"登记日期"_s), str(u"Operator"_s, 20, u"操作员"_s)};
}

Table table(const QString &name, const QList<Column> &columns, bool registered = false)
{
    // Only name and columns are given. The other members of Table keep their initial values.
    Table t{name, columns};
    if (registered)
        t.columns += regColumns();
    return t;
}

// The tables are listed in a fixed order. Every table but the loan tallies starts with its key
// column; the tallies have none, so keyName() returns empty for them.
QList<Table> buildTables()
{
    QList<Table> t;

    // Registered, so RegDate and Operator come after Memo.
    t.append(table(u"Books_tab"_s, {
        key(u"BookID"_s, u"书刊序号"_s),
        str(u"ISBNISSN"_s, 20, u"ISBN\\ISSN"_s),
        str(u"BookName"_s, 100, u"书刊名称"_s),
        str(u"BookInputCode"_s, 100, u"输入码"_s),
        str(u"Author"_s, 100, u"著者"_s),
        str(u"BookType"_s, 40, u"馆藏类型"_s),
        str(u"CateCode"_s, 20, u"分类号"_s),
        str(u"CateName"_s, 100, u"分类名称"_s),
        str(u"Publisher"_s, 100, u"出版单位"_s),
        str(u"PublishPlace"_s, 50, u"出版地"_s),
        str(u"PublishDate"_s, 20, u"出版日期"_s),
        col(u"BookPrice"_s, T::Money, u"书刊定价"_s),
        col(u"TotalCount"_s, T::Integer, u"总册数"_s, 0),
        col(u"LoanCount"_s, T::Integer, u"借出册数"_s, 0),
        str(u"Keywords"_s, 200, u"主题词"_s),
        str(u"SeriesName"_s, 100, u"丛编名"_s),
        str(u"EditionTime"_s, 40, u"书刊版次"_s),
        str(u"BookLanguage"_s, 40, u"书刊语言"_s),
        str(u"BookFaceInfo"_s, 40, u"载体形态"_s),
        str(u"BookAddons"_s, 40, u"附件"_s),
        str(u"CN"_s, 20, u"CN 刊号"_s),
        str(u"PublishPeriods"_s, 40, u"出版周期"_s),
        str(u"UpDept"_s, 100, u"主办单位"_s),
        hiddenCol(col(u"ContentIntro"_s, T::Memo, u"内容简介"_s)),
        str(u"Memo"_s, 100, u"备注"_s),
    }, true));

    // BookID is the hidden link to Books_tab that Copies_view and the loan view join on.
    t.append(table(u"Copies_tab"_s, {
        key(u"CopyID"_s),
        hiddenCol(col(u"BookID"_s, T::Integer)),
        str(u"BookBarCode"_s, 40, u"书刊条码 (自编号)"_s),
        str(u"BookState"_s, 10, u"状态"_s),
        str(u"BookCode"_s, 40, u"索书号"_s),
        str(u"BookRoom"_s, 40, u"所在书室"_s),
        str(u"BookPos"_s, 40, u"书刊架位"_s),
        str(u"VolumeInfo"_s, 40, u"卷册期信息"_s),
        col(u"Price"_s, T::Money, u"卷册期价格"_s),
    }, true));

    t.append(table(u"BookCate_tab"_s, {
        key(u"BookCateID"_s),
        hiddenCol(col(u"BookCateParentID"_s, T::Integer)),
        str(u"BookCateCode"_s, 20, u"书刊类别编码"_s),
        str(u"BookCateName"_s, 100, u"书刊类别名称"_s),
    }));

    t.append(table(u"Publishers_tab"_s, {
        key(u"PublisherID"_s, u"出版单位编号"_s),
        str(u"PublisherName"_s, 100, u"出版单位名称"_s),
        str(u"PublisherInputCode"_s, 100, u"输入码"_s),
        str(u"PublisherISBN"_s, 20, u"出版单位ISBN"_s),
        str(u"PublisherPlace"_s, 50, u"出版地"_s),
    }));

    t.append(table(u"Items_tab"_s, {
        key(u"ItemID"_s, u"编号"_s),
        col(u"ItemCode"_s, T::SmallInt, u"项目编码"_s),
        str(u"ItemName"_s, 40, u"项目名称"_s),
        hiddenCol(col(u"ItemCate"_s, T::SmallInt, u"类别"_s)),
    }));

    t.append(table(u"Readers_tab"_s, {
        key(u"ReaderID"_s, u"读者序号"_s),
        str(u"ReaderName"_s, 20, u"读者姓名"_s),
        str(u"ReaderInputCode"_s, 20, u"输入码"_s),
        str(u"ReaderCode"_s, 20, u"读者编码"_s),
        str(u"CardID"_s, 20, u"证卡编码"_s),
        hiddenCol(col(u"ReaderCateID"_s, T::Integer)),
        col(u"Sex"_s, T::Boolean, u"性别"_s),
        col(u"BirthDate"_s, T::Date, u"出生日期"_s),
        str(u"CorpName"_s, 40, u"工作单位"_s),
        str(u"DeptName"_s, 40, u"所在部门"_s),
        str(u"IDCard"_s, 18, u"身份证号"_s),
        str(u"WorkCard"_s, 20, u"工作证号"_s),
        str(u"WorkPhone"_s, 20, u"工作电话"_s),
        str(u"HomePhone"_s, 20, u"家庭电话"_s),
        str(u"MobilePhone"_s, 20, u"移动电话"_s),
        str(u"EMail"_s, 40, u"电子邮件"_s),
        str(u"Address"_s, 50, u"联系地址"_s),
        str(u"Memo"_s, 50, u"备注"_s),
    }, true));

    t.append(table(u"ReaderCate_tab"_s, {
        key(u"ReaderCateID"_s),
        str(u"ReaderCateName"_s, 40, u"读者类别名称"_s),
        col(u"LimitBooksCount"_s, T::SmallInt, u"可借书数"_s),
        col(u"LimitDays"_s, T::SmallInt, u"可借天数"_s),
        col(u"ReLoanTimes"_s, T::SmallInt, u"可续借次数"_s),
        col(u"ReLoanDays"_s, T::SmallInt, u"每次可续借天数"_s),
    }));

    t.append(table(u"Pictures_tab"_s, {
        key(u"PictureID"_s),
        str(u"PictureCate"_s, 20),
        col(u"JoinID"_s, T::Integer),
        col(u"PicContent"_s, T::Blob),
    }));

    // CopyID, BookID and ReaderID are hidden links. ReLoanTimes and IsReturn default to 0, and the
    // open-loan indexes rely on IsReturn = 0.
    t.append(table(u"LoanList_tab"_s, {
        key(u"LoanListID"_s),
        hiddenCol(col(u"CopyID"_s, T::Integer)),
        hiddenCol(col(u"BookID"_s, T::Integer)),
        hiddenCol(col(u"ReaderID"_s, T::Integer)),
        col(u"LoanDate"_s, T::Date, u"借出日期"_s),
        str(u"LoanTime"_s, 8, u"借出时间"_s),
        col(u"ShouldReturnDate"_s, T::Date, u"应还日期"_s),
        col(u"ReLoanTimes"_s, T::SmallInt, u"已续借次数"_s, 0),
        col(u"ReLoanDate"_s, T::Date, u"续借日期"_s),
        col(u"IsReturn"_s, T::Boolean, u"是否归还"_s, 0),
        col(u"FactReturnDate"_s, T::Date, u"归还日期"_s),
        str(u"FactReturnTime"_s, 8, u"归还时间"_s),
        str(u"LoanOperator"_s, 20, u"借出操作员"_s),
        str(u"ReturnOperator"_s, 20, u"归还操作员"_s),
    }));

    // Loans per calendar year and title or reader, kept by the database
    // (see LoanTallies), so a year's ranking is read, not counted.
    for (const LoanTally &tally : LoanTallies())
        t.append(table(tally.table, {
            col(u"LoanYear"_s, T::Integer),
            col(tally.key, T::Integer),
            col(u"LoanCount"_s, T::Integer),
        }));

    t.append(table(u"Bylaw_tab"_s, {
        key(u"BylawID"_s, u"序号"_s),
        col(u"SortCode"_s, T::Integer, u"排序代码"_s),
        str(u"BylawTitle"_s, 50, u"规章制度标题"_s),
        hiddenCol(col(u"BylawContent"_s, T::Memo, u"规章制度内容"_s)),
        str(u"Memo"_s, 50, u"备注"_s),
    }, true));

    // UserPwd is hidden from grids.
    t.append(table(u"Users_tab"_s, {
        key(u"UserID"_s, u"编号"_s),
        str(u"UserCode"_s, 20, u"登录代号"_s),
        // Wide enough for a salted password hash.
        hiddenCol(str(u"UserPwd"_s, 128, u"用户密码"_s)),
        str(u"UserName"_s, 10, u"真实姓名"_s),
        str(u"Title"_s, 20, u"职务"_s),
        str(u"Dept"_s, 20, u"部门"_s),
        col(u"IsLock"_s, T::Boolean, u"锁定"_s),
        str(u"Memo"_s, 50, u"备注"_s),
    }));

    t.append(table(u"UserFun_tab"_s, {
        key(u"FunID"_s),
        str(u"FunName"_s, 16, u"功能名称"_s),
        col(u"FunKey"_s, T::Integer),
        col(u"FunCode"_s, T::Integer),
        hiddenCol(col(u"FunCate"_s, T::SmallInt, u"功能类别"_s)),
        col(u"IsUsed"_s, T::Boolean),
        col(u"ImgIndex"_s, T::Integer),
        str(u"FunMemo"_s, 100),
    }));

    t.append(table(u"UserAccredit_tab"_s, {
        key(u"AccID"_s),
        col(u"UserID"_s, T::Integer),
        col(u"FunID"_s, T::Integer),
        col(u"IsOpen"_s, T::Boolean, u"打开权限"_s),
        col(u"IsOperate"_s, T::Boolean, u"操作权限"_s),
        col(u"IsPrint"_s, T::Boolean, u"打印权限"_s),
    }));

    t.append(table(u"Par_tab"_s, {
        key(u"ParID"_s),
        str(u"SystemName"_s, 50, u"系统名称"_s),
        str(u"CorpName"_s, 50, u"使用单位"_s),
        col(u"IsExitConfirm"_s, T::Boolean, u"退出系统时显示确认对话框"_s),
        col(u"IsShowUserListOnLogin"_s, T::Boolean, u"在登录界面显示用户列表"_s),
        col(u"IsMaxBookManager"_s, T::Boolean, u"书刊信息维护窗口打开时最大化"_s),
    }));

    t.append(table(u"UserLog_tab"_s, {
        key(u"UserLogID"_s, u"序号"_s),
        col(u"LogDate"_s, T::Date, u"操作日期"_s),
        str(u"LogTime"_s, 8, u"操作时间"_s),
        str(u"WinName"_s, 16, u"窗口名称"_s),
        str(u"OperateContent"_s, 4, u"操作内容"_s),
        str(u"ComputerName"_s, 20, u"机器名称"_s),
        str(u"UserCode"_s, 20, u"登录代号"_s),
        str(u"UserName"_s, 10, u"真实姓名"_s),
        str(u"Memo"_s, 30, u"备注"_s),
    }));

    return t;
}

// A column of a table as a view shows it, optionally relabelled.
ViewColumn from(const QString &alias, const QString &table, const QString &name,
                const QString &label = {})
{
    // The table and column must already be in Tables(). The asserts check this only in debug
    // builds.
    const Table *src = FindTable(table);
    Q_ASSERT(src);
    const Column *c = src->column(name);
    Q_ASSERT(c);
    // The third member stays empty. remainCount fills it with an expression for a computed column.
    ViewColumn vc{alias, *c, {}};
    if (!label.isEmpty())
        vc.column.label = label;
    return vc;
}

// Copies every column in the table's own order, hidden and registration columns included.
QList<ViewColumn> allOf(const QString &alias, const QString &table)
{
    QList<ViewColumn> out;
    for (const Column &c : FindTable(table)->columns)
        out.append(from(alias, table, c.name));
    return out;
}

ViewColumn remainCount(const QString &alias)
{
    Column c = makeColumn(u"RemainCount"_s, T::Integer, 0, u"剩余册数"_s);
    // The computed column is read-only because no table stores it.
    c.readOnly = true;
    // NULL counters count as none, so a title never shows an empty remainder.
    return {alias, c,
            u"COALESCE(%1.TotalCount, 0) - COALESCE(%1.LoanCount, 0)"_s.arg(alias)};
}

ViewColumn readOnly(ViewColumn vc)
{
    vc.column.readOnly = true;
    return vc;
}

QList<View> buildViews()
{
    QList<View> v;

    {
        // Readers_view and Books_view name a base table as their second member. Copies_view and
        // LoanList_view leave it empty.
        View r{u"Readers_view"_s, u"Readers_tab"_s,
               u"FROM Readers_tab r LEFT JOIN ReaderCate_tab rc ON rc.ReaderCateID = r.ReaderCateID"_s,
               allOf(u"r"_s, u"Readers_tab"_s)};
        // The category name comes from the joined table, so it is marked read-only.
        r.columns.append(readOnly(from(u"rc"_s, u"ReaderCate_tab"_s, u"ReaderCateName"_s,
                                       u"读者类别"_s)));
        v.append(r);
    }
    {
        View b{u"Books_view"_s, u"Books_tab"_s, u"FROM Books_tab b"_s,
               allOf(u"b"_s, u"Books_tab"_s)};
        b.columns.append(remainCount(u"b"_s));
        v.append(b);
    }
    {
        View c{u"Copies_view"_s, {},
               u"FROM Copies_tab c JOIN Books_tab b ON b.BookID = c.BookID"_s, {}};
        // These five come first, in this order, so index 2 below is BookBarCode.
        for (const char *name : {"CopyID", "BookID", "BookBarCode", "BookState", "BookCode"})
            c.columns.append(from(u"c"_s, u"Copies_tab"_s, QString::fromLatin1(name)));
        // Depends on the order of the list above. Reordering it would relabel the wrong column.
        c.columns[2].column.label = u"书刊条码"_s;
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"BookName"_s));
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"Author"_s));
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"BookType"_s, u"馆藏类别"_s));
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"ISBNISSN"_s, u"ISBN/ISSN"_s));
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"BookInputCode"_s));
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"TotalCount"_s));
        c.columns.append(from(u"b"_s, u"Books_tab"_s, u"LoanCount"_s));
        c.columns.append(remainCount(u"b"_s));
        v.append(c);
    }
    {
        // Outer joins: a loan stays visible even when a title, copy or reader
        // it names has been removed by hand.
        View l{u"LoanList_view"_s, {},
               u"FROM LoanList_tab l"
               " LEFT JOIN Books_tab b ON b.BookID = l.BookID"
               " LEFT JOIN Copies_tab c ON c.CopyID = l.CopyID"
               " LEFT JOIN Readers_tab r ON r.ReaderID = l.ReaderID"
               " LEFT JOIN ReaderCate_tab rc ON rc.ReaderCateID = r.ReaderCateID"_s,
               allOf(u"l"_s, u"LoanList_tab"_s)};
        // Labels are repeated here so that columns with the same name from different tables stay
        // distinguishable in the loan grid.
        l.columns += {
            from(u"b"_s, u"Books_tab"_s, u"BookName"_s, u"书刊名称"_s),
            from(u"b"_s, u"Books_tab"_s, u"BookInputCode"_s, u"书刊输入码"_s),
            from(u"b"_s, u"Books_tab"_s, u"BookType"_s, u"馆藏类型"_s),
            from(u"c"_s, u"Copies_tab"_s, u"BookBarCode"_s, u"书刊条码"_s),
            from(u"c"_s, u"Copies_tab"_s, u"BookCode"_s, u"索书号"_s),
            from(u"r"_s, u"Readers_tab"_s, u"ReaderName"_s, u"读者姓名"_s),
            from(u"r"_s, u"Readers_tab"_s, u"ReaderInputCode"_s, u"读者输入码"_s),
            from(u"r"_s, u"Readers_tab"_s, u"ReaderCode"_s, u"读者编码"_s),
            from(u"r"_s, u"Readers_tab"_s, u"CardID"_s, u"读者证卡"_s),
            from(u"r"_s, u"Readers_tab"_s, u"Sex"_s, u"性别"_s),
            from(u"r"_s, u"Readers_tab"_s, u"DeptName"_s, u"读者部门"_s),
            from(u"rc"_s, u"ReaderCate_tab"_s, u"ReaderCateName"_s, u"读者类别"_s),
        };
        v.append(l);
    }
    return v;
}

QList<Index> buildIndexes()
{
    // %1 appears twice and takes the same column. For ReaderCode it gives "ReaderCode IS NOT NULL
    // AND TRIM(ReaderCode) <> ''", so codes that are null or blank may repeat.
    const QString notBlank = u"%1 IS NOT NULL AND TRIM(%1) <> ''"_s;
    // Each entry gives a name, a table, the column expressions, whether it is unique, and a WHERE
    // text (empty for none). Several workstations lend at once, and the unique rule limited to
    // IsReturn = 0 lets a copy have any number of returned loans but only one open one.
    return {
        // Several workstations lend at once: a copy can be out only once.
        {u"LoanList_OpenCopy_ux"_s, u"LoanList_tab"_s, {u"CopyID"_s}, true, u"IsReturn = 0"_s},
        {u"LoanList_Reader_ix"_s, u"LoanList_tab"_s, {u"ReaderID"_s, u"IsReturn"_s}, false, {}},
        {u"LoanList_Book_ix"_s, u"LoanList_tab"_s, {u"BookID"_s}, false, {}},
        {u"LoanList_Copy_ix"_s, u"LoanList_tab"_s, {u"CopyID"_s}, false, {}},
        // The statistics count a period's loans per title or per reader from
        // this index alone, without reading the table.
        {u"LoanList_LoanDate_ix"_s, u"LoanList_tab"_s, {u"LoanDate"_s, u"BookID"_s, u"ReaderID"_s}, false, {}},
        // Today's returns and renewals, beside today's loans.
        {u"LoanList_Return_ix"_s, u"LoanList_tab"_s, {u"FactReturnDate"_s}, false, {}},
        {u"LoanList_ReLoan_ix"_s, u"LoanList_tab"_s, {u"ReLoanDate"_s}, false, {}},
        {u"LoanList_Due_ix"_s, u"LoanList_tab"_s, {u"ShouldReturnDate"_s}, false, u"IsReturn = 0"_s},
        // A year's ranking is read down this index, highest first.
        {u"LoanYearBook_ux"_s, u"LoanYearBook_tab"_s, {u"LoanYear"_s, u"BookID"_s}, true, {}},
        {u"LoanYearBook_Rank_ux"_s, u"LoanYearBook_tab"_s,
         {u"LoanYear"_s, u"LoanCount DESC"_s, u"BookID"_s}, true, {}},
        {u"LoanYearReader_ux"_s, u"LoanYearReader_tab"_s, {u"LoanYear"_s, u"ReaderID"_s}, true, {}},
        {u"LoanYearReader_Rank_ux"_s, u"LoanYearReader_tab"_s,
         {u"LoanYear"_s, u"LoanCount DESC"_s, u"ReaderID"_s}, true, {}},
        // A barcode is one whatever the case of its letters A-Z: a scanner
        // with Caps Lock on types the other case. The lookups by barcode
        // compare the same expression, so this index answers them.
        {u"Copies_BarCode_ux"_s, u"Copies_tab"_s, {u"LOWER(BookBarCode)"_s}, true, {}},
        {u"Copies_Book_ix"_s, u"Copies_tab"_s, {u"BookID"_s}, false, {}},
        {u"Books_Name_ix"_s, u"Books_tab"_s, {u"BookName"_s}, false, {}},
        // The book list sorted by author, read page by page from any row.
        {u"Books_Author_ix"_s, u"Books_tab"_s, {u"Author"_s, u"BookID"_s}, false, {}},
        // The book list's count and footer sums read this index, not the titles.
        {u"Books_Counts_ix"_s, u"Books_tab"_s, {u"TotalCount"_s, u"LoanCount"_s}, false, {}},
        {u"Books_ISBN_ix"_s, u"Books_tab"_s, {u"ISBNISSN"_s}, false, {}},
        {u"Books_CateCode_ix"_s, u"Books_tab"_s, {u"CateCode"_s}, false, {}},
        {u"Books_Publisher_ix"_s, u"Books_tab"_s, {u"Publisher"_s}, false, {}},
        {u"Readers_ReaderCode_ux"_s, u"Readers_tab"_s, {u"ReaderCode"_s}, true,
         notBlank.arg(u"ReaderCode"_s)},
        {u"Readers_CardID_ux"_s, u"Readers_tab"_s, {u"CardID"_s}, true,
         notBlank.arg(u"CardID"_s)},
        {u"Readers_Cate_ix"_s, u"Readers_tab"_s, {u"ReaderCateID"_s}, false, {}},
        {u"Readers_Name_ix"_s, u"Readers_tab"_s, {u"ReaderName"_s}, false, {}},
        // Login names compare without regard to the case of ASCII letters
        // ("admin" is "Admin"); "LOWER" here folds A-Z only, on both kinds.
        {u"Users_UserCode_ux"_s, u"Users_tab"_s, {u"LOWER(UserCode)"_s}, true, {}},
        {u"Publishers_Name_ux"_s, u"Publishers_tab"_s, {u"PublisherName"_s}, true, {}},
        {u"BookCate_Code_ux"_s, u"BookCate_tab"_s, {u"BookCateCode"_s}, true, {}},
        {u"BookCate_Parent_ix"_s, u"BookCate_tab"_s, {u"BookCateParentID"_s}, false, {}},
        {u"ReaderCate_Name_ux"_s, u"ReaderCate_tab"_s, {u"ReaderCateName"_s}, true, {}},
        {u"Bylaw_Title_ux"_s, u"Bylaw_tab"_s, {u"BylawTitle"_s}, true, {}},
        {u"Items_Cate_ix"_s, u"Items_tab"_s, {u"ItemCate"_s, u"ItemCode"_s}, false, {}},
        {u"UserAccredit_User_ix"_s, u"UserAccredit_tab"_s, {u"UserID"_s, u"FunID"_s}, false, {}},
        {u"UserLog_Date_ix"_s, u"UserLog_tab"_s, {u"LogDate"_s}, false, {}},
        {u"Pictures_Join_ix"_s, u"Pictures_tab"_s, {u"PictureCate"_s, u"JoinID"_s}, false, {}},
    };
}

// The first digit of each code runs from 1 to 5, like the five names in FunctionCategoryName.
QList<FunctionInfo> buildFunctions()
{
    return {
        {11, u"书刊信息维护"_s}, {12, u"出版单位设置"_s}, {13, u"书刊类别设置"_s},
        {21, u"读者信息维护"_s}, {22, u"读者类别设置"_s}, {23, u"借阅规章制度"_s},
        {31, u"借书还书续借"_s}, {32, u"借阅记录查询"_s},
        {41, u"逾期记录查询"_s}, {42, u"借阅记录统计"_s},
        {51, u"数据字典维护"_s}, {52, u"用户授权设置"_s}, {53, u"操作日志管理"_s},
        {54, u"系统参数设置"_s}, {55, u"高级管理工具"_s},
    };
}

// Makes one UserFun_tab row per function, in Functions() order, with FunKey and FunCode both set
// to the code.
QList<SeedRow> buildSeedRows()
{
    QList<SeedRow> rows;
    // ImgIndex counts 0, 1, 2… in list order, so code 11 gets 0 and code 12 gets 1. Reordering
    // buildFunctions changes the images.
    int image = 0;
    for (const FunctionInfo &f : Functions()) {
        rows.append(SeedRow{u"UserFun_tab"_s, {
            {u"FunName"_s, f.caption},
            {u"FunKey"_s, f.code},
            {u"FunCode"_s, f.code},
            {u"FunCate"_s, f.category()},
            {u"IsUsed"_s, 1},
            {u"ImgIndex"_s, image++},
            {u"FunMemo"_s, QString(FunctionCategoryName(f.category()) + u" - "_s + f.caption)},
        }});
    }
    return rows;
}

} // namespace

// A linear search that ignores case. The pointer refers into columns and stays valid as long as
// the Table does, which for Tables() is the program's life.
const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The first Key column's name, or empty for a table without one, such as the loan tallies.
QString Table::keyName() const
{
    for (const Column &c : columns)
        if (c.type == ColumnType::Key)
            return c.name;
    return {};
}

// Drops each view column's alias and expression, keeping the Column alone.
QList<Column> View::plainColumns() const
{
    QList<Column> out;
    for (const ViewColumn &vc : columns)
        out.append(vc.column);
    return out;
}

const QList<Table> &Tables()
{
    // The static is built on the first call, and C++ makes that initialisation happen once even
    // with concurrent callers.
    static const QList<Table> tables = buildTables();
    return tables;
}

const QList<View> &Views()
{
    // Its first call also builds Tables(), because from() looks the columns up there.
    static const QList<View> views = buildViews();
    return views;
}

const QList<TreeGuard> &TreeGuards()
{
    // Names BookCate_tab's key and parent column, with two messages. The first refuses to delete a
    // category that still has subcategories; the second reports a parent already deleted and asks
    // for a refresh.
    static const QList<TreeGuard> guards{
        {u"BookCate"_s, u"BookCate_tab"_s, u"BookCateID"_s, u"BookCateParentID"_s,
         u"该类别已有子类不能删除，如要删除此类别请先删除其所有子类别。"_s,
         u"上级类别已被删除，请刷新后重试。"_s},
    };
    return guards;
}

const QList<LoanTally> &LoanTallies()
{
    // buildTables makes one table per entry. buildIndexes names LoanYearBook_tab and
    // LoanYearReader_tab literally, so a renamed tally must also change there.
    static const QList<LoanTally> tallies{
        {u"LoanYearBook_tab"_s, u"BookID"_s},
        {u"LoanYearReader_tab"_s, u"ReaderID"_s},
    };
    return tallies;
}

const QList<Index> &Indexes()
{
    static const QList<Index> indexes = buildIndexes();
    return indexes;
}

const QList<SeedRow> &SeedRows()
{
    static const QList<SeedRow> rows = buildSeedRows();
    // Its first call builds Functions() as well.
    return rows;
}

const QList<FunctionInfo> &Functions()
{
    static const QList<FunctionInfo> functions = buildFunctions();
    return functions;
}

QString FunctionCategoryName(int category)
{
    static const QStringList names{u"书刊管理"_s, u"读者管理"_s, u"借阅管理"_s,
                                   u"查询统计"_s, u"系统维护"_s};
    // Categories are numbered from 1. For example, 3 gives the third name, and 0 or 6 give an
    // empty string.
    return category >= 1 && category <= names.size() ? names.at(category - 1) : QString();
}

const Table *FindTable(const QString &name)
{
    // "books_tab" finds Books_tab. An unknown name gives nullptr.
    for (const Table &t : Tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const View *FindView(const QString &name)
{
    for (const View &v : Views())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QList<Column> ColumnsOf(const QString &tableOrView)
{
    // Tables are searched before views. An unknown name gives an empty list.
    if (const Table *t = FindTable(tableOrView))
        return t->columns;
    if (const View *v = FindView(tableOrView))
        return v->plainColumns();
    return {};
}

} // namespace Schema
