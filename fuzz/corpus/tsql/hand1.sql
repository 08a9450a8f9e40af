Set NoCount on
Select t1.FItemID, FQty = Sum(t1.FQty), t2.FName Into #T From ICInventory t1 Inner Join t_ICItem t2 On t1.FItemID = t2.FItemID Where t2.FNumber Like '1.0[1-3]%' And IsNull(t1.FBatchNo, '') <> '' Group By t1.FItemID, t2.FName Having Sum(t1.FQty) <> 0
Update t Set t.FQty = t.FQty + 1 From #T t Join t_ICItem i On i.FItemID = t.FItemID Where CharIndex('.', i.FNumber) > 0
Delete From #T Where FQty = 0
Select Top 10 *, Convert(varchar(10), GetDate(), 120) As d, DateAdd(dd, -1, '2024-01-01') As y, Case When FQty > 2147483647 Then 'big' Else 'small' End As s From #T Order By FQty Desc
Drop Table #T
