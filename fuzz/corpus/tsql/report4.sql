Set Nocount on
Create Table #TempInventory( 
                            [FItemID] [int] NOT NULL ,
                            [FBatchNo] [varchar] (200)  NOT NULL ,
                            [FStockID] [int] NOT NULL ,
                            [FQty] [decimal](28, 10) NOT NULL ,
                            [FKFPeriod] [int] NOT NULL Default(0),
                            [FKFDate] [varchar] (255)  NOT NULL ,
                            [FAuxPropID] [int] NOT NULL,
                            [FSumSort] [int] NULL 
                             )
Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,u1.FQty,
 u1.FKFPeriod,ISNULL(Convert(varchar(10),u1.FKFDate,120),''),u1.FAuxPropID,0 From ICStockBill v1
 Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID 
 left join t_Stock t2 on u1.FDCStockID=t2.FItemID left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID

 Where 1=1 
 And t1.FDeleted=0

 And v1.FTranType IN (1,2,10,40,41)  And v1.FStatus>0 
 And u1.FDCStockID>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0 
Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FSCStockID,-u1.FQty,
 u1.FKFPeriod,ISNULL(Convert(varchar(10),u1.FKFDate,120),''),u1.FAuxPropID,0 From ICStockBill v1
 Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID 
 left join t_Stock t2 on u1.FSCStockID=t2.FItemID left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID

 Where 1=1 
 And t1.FDeleted=0

 And v1.FTranType IN (24,41)  And v1.FStatus>0 
 And u1.FSCStockID>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0 
Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,-u1.FQty,
 u1.FKFPeriod,ISNULL(Convert(varchar(10),u1.FKFDate,120),''),u1.FAuxPropID,0 From ICStockBill v1
 Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID 
 left join t_Stock t2 on u1.FDCStockID=t2.FItemID left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID

 Where 1=1 
 And t1.FDeleted=0

 And v1.FTranType IN (21,29,43)  And v1.FStatus>0 
 And u1.FDCStockID>0 
 And v1.FDate>='2025-01-01'  And v1.FDate<'2024-04-01' 
 And u1.FQty<>0 and v1.FCancellation=0 
Insert Into #TempInventory Select  u1.FItemID,u1.FBatchNo,u1.FStockID,sum(u1.FBegQty),
 u1.FKFPeriod,ISNULL(u1.FKFDate,''),
 u1.FAuxPropID,0 From ICInvBal u1
 left join t_Stock t2 on u1.FStockID=t2.FItemID left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID

 Where 1=1 
 And t1.FDeleted=0

 and u1.FPeriod in (select min(icinvbal.fperiod) from icinvbal where FYear in (select min(fyear) from icinvbal))  And FYear in (select min(icinvbal.fyear) from icinvbal)   Group By u1.FItemID,u1.FStockID,u1.FBatchNo,u1.FStockPlaceID,u1.FKFDate,u1.FKFPeriod,u1.FAuxPropID,t1.fiskfperiod   Having (sum(FBegQty)<>0 OR sum(FSecBegQty)<>0)   
Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,' ') as FMaterialModel,t1.FNumber AS FMaterialNumber,ISNull(t1.FNote,' ') as FNote, 
 t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode, 
 ISNUll(u1.FKFPeriod,' ') as FKFPeriod,case when isdate(u1.FKFDate)=1 then Convert(varchar(10),Convert(datetime,u1.FKFDate),120) else ' ' end as FKFDate,
 Case when isdate(u1.FKFDate)=0 then ' ' else Convert(varchar(10),DateAdd(dd,u1.FKFPeriod,u1.FKFDate),120) END AS FMaturityDate, 
  u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,t2.FTypeID as FStockTypeID,t9.FName as FAuxPropName,t9.FNumber as FAuxPropNumber, 
 Sum(u1.FQty) as FBUQty,Sum(u1.FQty/t4.FCoefficient) as FCUUQty 
 
 Into #ReturnInventory From #TempInventory u1 
 left join t_Stock t2 on u1.FStockID=t2.FItemID
 left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  
 left join t_ICItem t1 on u1.FItemID = t1.FItemID
 left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID
 left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID

 Where 1=1 
 And t1.FDeleted=0
  Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,t1.FNote,t3.FName,t4.FName,t1.FQtyDecimal,t1.FPriceDecimal,t2.FNumber,t2.FName,t2.FTypeID,u1.FBatchNo,t9.FName,t9.FNumber,u1.FKFPeriod,u1.FKFDate ,t4.FMeasureUnitID,t4.FNumber 
 Delete From #ReturnInventory Where FBUQty=0 
Insert Into #ReturnInventory(FItemID,FMaterialNumber,FMaterialName,FBUQty,FCUUQty,FKFPeriod,FMaterialModel,FNote,FBatchNo,FStockTypeID,FStockName,FStockNumber,FAuxPropName,FKFDate,FMaturityDate) 
select FItemID,'小计' as FMaterialNumber, '' as FMaterialName,sum(FBUQty) as FBUQty,sum(FCUUQty) as FCUUQty,0 as FKFPeriod,''as FMaterialModel,''as FNote,'' as FBatchNo,0 as FStockTypeID,'' as FStockName,'' as FStockNumber,'' as FAuxPropName,'' as FKFDate,'' as FMaturityDate 
from #ReturnInventory 
group by FItemID 
update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber 
from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID 
where M.FMaterialNumber='小计' 
 Select R.* From #ReturnInventory R inner join t_ICItem t1 on R.FItemID=t1.FItemID  Order By t1.FNumber, case when charIndex('小计',FMaterialNumber)>0 then 1 else 0 end ,FStockNumber,FBatchNo  
Drop Table #TempInventory 
Drop Table #ReturnInventory