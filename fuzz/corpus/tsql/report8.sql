Set Nocount on
Create Table #TempInventory( 
                            [FItemID]    [int] NOT NULL ,
                            [FAuxPropID] [int] NOT NULL,
                            [FStockQty]  [decimal](28, 10) NOT NULL ,
                            [FCGZDQty]   [decimal](28, 10) NOT NULL ,
                            [FXSZDQty]   [decimal](28, 10) NOT NULL ,
                            [FAvailQty]  [decimal](28, 10) NOT NULL ,
                            [FSumSort]   [int] NULL 
                             )
Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,u1.FQty as FStockQty,0 as FCGZDQty,0 as FXSZDQty,u1.FQty as FAvailQty,0 as FSumSort
 From ICStockBill v1
 Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID 
 left join t_Stock t2 on u1.FDCStockID=t2.FItemID
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0
 And v1.FTranType IN (1,2,10,40,41)  And v1.FStatus>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0  And ISNULL(u1.FPeriodDate,'2999-1-1')>='2024-04-01' 
Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,-u1.FQty as FStockQty,0 as FCGZDQty,0 as FXSZDQty,-u1.FQty as FAvailQty,0 as FSumSort 
 From ICStockBill v1
 Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID 
 left join t_Stock t2 on u1.FSCStockID=t2.FItemID
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0
 And v1.FTranType IN (24,41)  And v1.FStatus>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0  And ISNULL(u1.FPeriodDate,'2999-1-1')>='2024-04-01' 
Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,-u1.FQty as FStockQty,0 as FCGZDQty,0 as FXSZDQty,-u1.FQty as FAvailQty,0 as FSumSort 
 From ICStockBill v1
 Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID 
 left join t_Stock t2 on u1.FDCStockID=t2.FItemID
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0
 And v1.FTranType IN (21,29,43)  And v1.FStatus>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0  And ISNULL(u1.FPeriodDate,'2999-1-1')>='2024-04-01' 
Insert Into #TempInventory Select  u1.FItemID,u1.FAuxPropID,sum(u1.FBegQty) as FStockQty,0 as FCGZDQty,0 as FXSZDQty,sum(u1.FBegQty) as FAvailQty,0 as FSumSort 
 From ICInvBal u1
 left join t_Stock t2 on u1.FStockID=t2.FItemID
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0
 and u1.FPeriod in (select min(icinvbal.fperiod) from icinvbal where FYear in (select min(fyear) from icinvbal))  And FYear in (select min(icinvbal.fyear) from icinvbal)   Group By u1.FItemID,u1.FAuxPropID,t1.fiskfperiod   Having (sum(FBegQty)<>0 OR sum(FSecBegQty)<>0)   
 Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0 as FStockQty,(u1.FQty-u1.FStockQty) as FCGZDQty,0 as FXSZDQty,(u1.FQty-u1.FStockQty) as FAvailQty,0 as FSumSort 
 From POOrder v1 
 Left Join POOrderEntry u1 on u1.FInterID=v1.FInterID 
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0
 And v1.FStatus>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0 and v1.FStatus<>3 
 and  1=1 
 Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0 as FStockQty,0 as FCGZDQty,(u1.FQty-u1.FStockQty) as FXSZDQty,(u1.FStockQty-u1.FQty) as FAvailQty,0 as FSumSort 
 From SEOrder v1 
 Left Join SEOrderEntry u1 on u1.FInterID=v1.FInterID 
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0
 And v1.FStatus>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0 and v1.FStatus<>3 
 and  1=1 
Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,' ') as FMaterialModel,t1.FNumber AS FMaterialNumber,
 t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode, 
  u1.FAuxPropID as FAuxPropID,t9.FName as FAuxPropName, Sum(u1.FStockQty) as FBUStockQty,Sum(u1.FCGZDQty) as FBUCGZDQty,Sum(u1.FXSZDQty) as FBUXSZDQty,Sum(u1.FAvailQty) as FBUAvailQty, 
 Sum(u1.FStockQty/t4.FCoefficient) as FCUStockQty,Sum(u1.FCGZDQty/t4.FCoefficient) as FCUCGZDQty,Sum(u1.FXSZDQty/t4.FCoefficient) as FCUXSZDQty,Sum(u1.FAvailQty/t4.FCoefficient) as FCUAvailQty 
 
 Into #ReturnInventory From #TempInventory u1 
 left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
 Where 1=1  And t1.FDeleted=0  Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,u1.FAuxPropID,t9.FName,t3.FName,t4.FName,t1.FQtyDecimal,t1.FPriceDecimal, t4.FMeasureUnitID,t4.FNumber  
 Delete From #ReturnInventory Where FBUAvailQty=0 
Insert Into #ReturnInventory(FItemID,FMaterialName,FMaterialModel,FMaterialNumber,FAuxPropID,FAuxPropName,FBUUnitName,FBUStockQty,FBUCGZDQty,FBUXSZDQty,FBUAvailQty,FCUUnitName,FCUStockQty,FCUCGZDQty,FCUXSZDQty,FCUAvailQty) 
select FItemID,' ',' ','小计',0,' ',' ',sum(FBUStockQty) as FBUStockQty,sum(FBUCGZDQty) as FBUCGZDQty,sum(FBUXSZDQty) as FBUXSZDQty,sum(FBUAvailQty) as FBUAvailQty,' ',sum(FCUStockQty) as FCUStockQty,sum(FCUCGZDQty) as FCUCGZDQty,sum(FCUXSZDQty) as FCUXSZDQty,sum(FCUAvailQty) as FCUAvailQty 
from #ReturnInventory 
group by FItemID 
update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber 
from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID 
where M.FMaterialNumber='小计' 
 Select R.* From #ReturnInventory R inner join t_ICItem t1 on R.FItemID=t1.FItemID  Order By t1.FNumber,case when charIndex('小计',FMaterialNumber)>0 then 1 else 0 end,FAuxPropName 
Drop Table #TempInventory 
Drop Table #ReturnInventory