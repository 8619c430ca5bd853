// node-opcua's encoders write structures for the decoder tests: one JSON line per structure,
// {"name": ..., "id": <binary encoding id>, "hex": <body without the encoding id>}.
// Usage: node opcua_encode.js
"use strict";
const {
    BinaryStream, DataType, Variant, StatusCodes, FilterOperator, AttributeIds, coerceNodeId,
    EventFilter, SimpleAttributeOperand, ContentFilter, ContentFilterElement, ElementOperand, LiteralOperand,
    AttributeOperand, EventFilterResult, ContentFilterResult, ContentFilterElementResult,
    DataChangeNotification, MonitoredItemNotification, DataValue, EventNotificationList, EventFieldList,
    StatusChangeNotification, PublishResponse, NotificationMessage, CreateMonitoredItemsRequest,
    MonitoredItemCreateRequest, MonitoringMode, TimestampsToReturn, HistoryReadRequest, HistoryReadValueId,
    ReadProcessedDetails, AggregateConfiguration, TransferSubscriptionsRequest, TransferSubscriptionsResponse,
    TransferResult, EnumValueType, DiagnosticInfo,
} = require("node-opcua");
const { end } = require("./answer");

function emit(name, object) {
    const stream = new BinaryStream(object.binaryStoreSize());
    object.encode(stream);
    const id = object.schema.encodingDefaultBinary.value;
    process.stdout.write(JSON.stringify({ name, id, hex: stream.buffer.subarray(0, stream.length).toString("hex") }) + "\n");
}

const eventFilter = new EventFilter({
    selectClauses: [
        new SimpleAttributeOperand({ typeDefinitionId: "i=2041", browsePath: [{ name: "EventId" }], attributeId: AttributeIds.Value }),
        new SimpleAttributeOperand({ typeDefinitionId: "i=2041", browsePath: [{ name: "Message" }], attributeId: AttributeIds.Value, indexRange: "0:1" }),
        new SimpleAttributeOperand({ typeDefinitionId: "i=2782", browsePath: [], attributeId: AttributeIds.NodeId }),
    ],
    whereClause: new ContentFilter({
        elements: [
            new ContentFilterElement({ filterOperator: FilterOperator.Or, filterOperands: [new ElementOperand({ index: 1 }), new ElementOperand({ index: 2 })] }),
            new ContentFilterElement({ filterOperator: FilterOperator.OfType, filterOperands: [new LiteralOperand({ value: new Variant({ dataType: DataType.NodeId, value: coerceNodeId("i=2782") }) })] }),
            new ContentFilterElement({
                filterOperator: FilterOperator.GreaterThan,
                filterOperands: [
                    new AttributeOperand({ nodeId: "ns=1;s=Tank", alias: "t", browsePath: { elements: [] }, attributeId: AttributeIds.Value }),
                    new LiteralOperand({ value: new Variant({ dataType: DataType.UInt16, value: 500 }) }),
                ],
            }),
        ],
    }),
});
emit("EventFilter", eventFilter);

emit("CreateMonitoredItemsRequest", new CreateMonitoredItemsRequest({
    subscriptionId: 9,
    timestampsToReturn: TimestampsToReturn.Neither,
    itemsToCreate: [new MonitoredItemCreateRequest({
        itemToMonitor: { nodeId: "i=2253", attributeId: AttributeIds.EventNotifier },
        monitoringMode: MonitoringMode.Reporting,
        requestedParameters: { clientHandle: 0x80000001, samplingInterval: 0, filter: eventFilter, queueSize: 1000, discardOldest: true },
    })],
}));

const dataChange = new DataChangeNotification({
    monitoredItems: [
        new MonitoredItemNotification({ clientHandle: 7, value: new DataValue({ value: new Variant({ dataType: DataType.Double, value: 21.5 }), statusCode: StatusCodes.Good, sourceTimestamp: new Date(Date.UTC(2024, 0, 2, 3, 4, 5)) }) }),
        new MonitoredItemNotification({ clientHandle: 8, value: new DataValue({ value: new Variant({ dataType: DataType.String, value: "on" }), statusCode: StatusCodes.UncertainInitialValue }) }),
    ],
});
emit("DataChangeNotification", dataChange);

emit("PublishResponse", new PublishResponse({
    subscriptionId: 3,
    availableSequenceNumbers: [4, 5],
    moreNotifications: false,
    notificationMessage: new NotificationMessage({
        sequenceNumber: 5,
        publishTime: new Date(Date.UTC(2024, 0, 2, 3, 4, 6)),
        notificationData: [
            dataChange,
            new EventNotificationList({ events: [new EventFieldList({ clientHandle: 0x80000001, eventFields: [
                new Variant({ dataType: DataType.ByteString, value: Buffer.from([1, 2, 3]) }),
                new Variant({ dataType: DataType.LocalizedText, value: { text: "Level high" } }),
                new Variant(),
            ] })] }),
            new StatusChangeNotification({ status: StatusCodes.BadTimeout }),
        ],
    }),
    results: [0],
}));

emit("EventFilterResult", new EventFilterResult({
    selectClauseResults: [StatusCodes.Good, StatusCodes.BadBrowseNameInvalid],
    whereClauseResult: new ContentFilterResult({ elementResults: [new ContentFilterElementResult({ statusCode: StatusCodes.Good, operandStatusCodes: [0, 0] })] }),
}));

// Every index of a DiagnosticInfo set, the locale and the localized text with different values so
// that their order on the wire shows.
emit("EventFilterResultDiagnostics", new EventFilterResult({
    selectClauseResults: [StatusCodes.BadBrowseNameInvalid],
    selectClauseDiagnosticInfos: [new DiagnosticInfo({
        symbolicId: 1, namespaceURI: 2, localizedText: 3, locale: 4, additionalInfo: "more",
        innerStatusCode: StatusCodes.BadTimeout, innerDiagnosticInfo: new DiagnosticInfo({ locale: 6, localizedText: 5 }),
    })],
}));

emit("HistoryReadRequest", new HistoryReadRequest({
    historyReadDetails: new ReadProcessedDetails({
        startTime: new Date(Date.UTC(2024, 0, 1)),
        endTime: new Date(Date.UTC(2024, 0, 2)),
        processingInterval: 3600000,
        aggregateType: [coerceNodeId("i=2342"), coerceNodeId("i=2346")],
        aggregateConfiguration: new AggregateConfiguration({ useServerCapabilitiesDefaults: false, treatUncertainAsBad: true, percentDataBad: 80, percentDataGood: 90, useSlopedExtrapolation: true }),
    }),
    timestampsToReturn: TimestampsToReturn.Source,
    nodesToRead: [new HistoryReadValueId({ nodeId: "ns=1;s=Tank" })],
}));

emit("TransferSubscriptionsRequest", new TransferSubscriptionsRequest({ subscriptionIds: [3, 4], sendInitialValues: true }));
emit("TransferSubscriptionsResponse", new TransferSubscriptionsResponse({ results: [new TransferResult({ statusCode: StatusCodes.Good, availableSequenceNumbers: [6] }), new TransferResult({ statusCode: StatusCodes.BadSubscriptionIdInvalid })] }));
emit("EnumValueType", new EnumValueType({ value: -3, displayName: { locale: "en", text: "Low" }, description: { text: "below range" } }));
end();
